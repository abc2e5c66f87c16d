// Where the bound on HTML for the tree builders falls when comments, raw text
// elements and look-alikes of both stand in the way, and that pages made of
// comments are scanned in linear time.
#include "Utils/Html/HtmlParseBound.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <ctime>

namespace {

// CPU time of this thread, in milliseconds: unlike a wall clock, it does not
// grow when other processes load the machine.
double threadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

QByteArray repeated(const QByteArray& piece, qsizetype bytes) {
    QByteArray out;
    out.reserve(bytes + piece.size());
    while (out.size() < bytes) {
        out += piece;
    }
    return out;
}

TEST(HtmlParseBound, CommentsAndRawTextEndWhereTheTokenizerEndsThem) {
    // With room for one open element, a second <div> is where the text is
    // cut, but only when it stands outside a comment or raw text. `kept` is
    // the part before the cut (the whole text when nothing is cut).
    struct Case {
        const char* html;
        const char* kept;
    };
    const Case cases[] = {
        // Endings of a comment: the earliest one wins.
        {"<!-- a --><div><div>", "<!-- a --><div>"},
        {"<!----><div><div>", "<!----><div>"},
        {"<!-->x<div><div>", "<!-->x<div>"},
        {"<!--->x<div><div>", "<!--->x<div>"},
        {"<!-- a ---><div><div>", "<!-- a ---><div>"},
        {"<!-- a --!><div><div>", "<!-- a --!><div>"},
        {"<!----!><div><div>", "<!----!><div>"},
        {"<!-- a --!--><div><div>", "<!-- a --!--><div>"},
        {"<!-- a --!--!><div><div>", "<!-- a --!--!><div>"},
        {"<!-- a --!> b --><div><div>", "<!-- a --!> b --><div>"},
        {"<!-- a --> b --!><div><div>", "<!-- a --> b --!><div>"},
        // Look-alikes that end nothing: the divs are inside the comment.
        {"<!-- a --!<div><div> --><p>", "<!-- a --!<div><div> --><p>"},
        {"<!-- a -- ><div><div> --><p>", "<!-- a -- ><div><div> --><p>"},
        {"<!-- a -><div><div> --><p>", "<!-- a -><div><div> --><p>"},
        {"<!-- a - -><div><div> --><p>", "<!-- a - -><div><div> --><p>"},
        {"<!-- a ->b -- c <div><div> --><p>", "<!-- a ->b -- c <div><div> --><p>"},
        // Nested-looking comments: the first ending closes the outer one.
        {"<!-- <!-- inner --> <div><div> -->", "<!-- <!-- inner --> <div>"},
        {"<!-- <!-- <div><div> --> -->", "<!-- <!-- <div><div> --> -->"},
        // Left open at the end: cut at its start, whatever follows.
        {"<p><!-- never closed <div><div>", "<p>"},
        {"<p><!---!><div><div>", "<p>"},
        {"<p><!-- x --", "<p>"},
        {"<p><!-- x -", "<p>"},
        {"<p><!-- x --!", "<p>"},
        {"<p><!--", "<p>"},
        {"<p><!--->", "<p><!--->"},
        {"<p><!-->", "<p><!-->"},
        {"<p><!-- x -->", "<p><!-- x -->"},
        {"<p><!-- x --!>", "<p><!-- x --!>"},
        // Comments inside raw text elements are text; the element's end tag ends them.
        {"<script><!-- </script><div><div> -->", "<script><!-- </script><div>"},
        {"<style>a{}<!--</style><div><div>", "<style>a{}<!--</style><div>"},
        {"<textarea><!--</TEXTAREA><div><div>", "<textarea><!--</TEXTAREA><div>"},
        {"<title><!-- --></title><div><div>", "<title><!-- --></title><div>"},
        {"<script>--></script><!-- x --><div><div>", "<script>--></script><!-- x --><div>"},
        {"<script>'<!--'</script><!-- <div><div>", "<script>'<!--'</script>"},
        // A comment's text in an attribute value is the value.
        {"<div title='<!--'><div>", "<div title='<!--'>"},
        {"<p title='-->'><!-- a --><div><div>", "<p title='-->'><!-- a --><div>"},
        // Declarations and processing instructions end at the first ">".
        {"<!doctype html><div><div>", "<!doctype html><div>"},
        {"<!-x><div><div>", "<!-x><div>"},
        {"<?xml version='1.0'?><div><div>", "<?xml version='1.0'?><div>"},
        {"<p><!doctype html", "<p>"},
        // Multi-byte text around a comment.
        {"<!-- é — ☃ --><div>ü<div>", "<!-- é — ☃ --><div>ü"},
    };
    for (const Case& c : cases) {
        const QByteArray html(c.html);
        const QByteArray kept(c.kept);
        ASSERT_TRUE(html.startsWith(kept)) << c.html;
        EXPECT_EQ(html.left(HtmlParseBound::boundedLength(html, 1)), kept) << c.html;
        EXPECT_EQ(HtmlParseBound::bounded(QString::fromUtf8(html), 1), QString::fromUtf8(kept)) << c.html;
    }
}

TEST(HtmlParseBound, PagesOfCommentsAreScannedOnce) {
    // Many comments, each with only one of the two long endings in the whole
    // page: a scan that looks for the other ending to the end of the text for
    // every comment takes seconds here, a linear one milliseconds.
    const qsizetype bytes = 512 * 1024;
    const QByteArray pages[] = {
        repeated("<!-- a comment --><p>text", bytes) + "<div><div>",
        repeated("<!-- a comment --!><p>text", bytes) + "<div><div>",
        repeated("<p><!-- a - b -- c -->", bytes) + "<div><div>",
    };
    for (const QByteArray& page : pages) {
        const double start = threadCpuMilliseconds();
        const qsizetype length = HtmlParseBound::boundedLength(page, 1);
        const double spent = threadCpuMilliseconds() - start;
        EXPECT_EQ(length, page.size() - 5) << page.left(32).constData();
        EXPECT_LT(spent, 1000.0) << page.left(32).constData();
    }
}

}  // namespace
