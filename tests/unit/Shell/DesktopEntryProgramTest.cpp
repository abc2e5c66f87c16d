// Naming an application by the program it runs, when the desktop has several
// entries for that program: a file manager is installed with entries that run
// it as its bulk renamer, or opening "computer:", beside the one that runs it
// plainly. The entries below have the shapes the file managers install, in
// folder orders where the wrong one comes first.
#include "Platform/Workspace/DesktopEntryFile.h"
#include "Platform/Workspace/DesktopEntryIndex.h"
#include "support/IconThemeFixture.h"
#include "support/TestFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// The text of one desktop file. The file name without its suffix is the id the tests expect back,
// and each line in extra must end with a newline, since the next group follows it directly.
struct EntryFile {
    const char* fileName;
    const char* name;
    const char* exec;
    const char* extra = "";  // further lines of the main group
};

// The extra lines go before the action group, or they would belong to that group. The action has a
// Name and an Exec of its own, so a reader that mixed the groups would name the wrong application
// or program.
QByteArray entryText(const EntryFile& file) {
    return QByteArray("[Desktop Entry]\nType=Application\nName=") + file.name + "\nExec=" + file.exec + "\n" +
           file.extra + "[Desktop Action open]\nName=Open\nExec=other --action\n";
}

TEST(DesktopEntryProgram, OfAProgramsEntriesThePlainestNamesItWhateverComesFirst) {
    struct Case {
        const char* name;
        // The outer order is the order of precedence; within a folder the order is only that of
        // writing.
        QList<QList<EntryFile>> folders;  // as $XDG_DATA_HOME, then $XDG_DATA_DIRS
        const char* windowClass;
        const char* program;
        const char* expectedId;  // "" for none
    };
    const EntryFile bulkRename{"thunar-bulk-rename.desktop", "Bulk Rename", "thunar --bulk-rename %F"};
    const EntryFile thunar{"thunar.desktop", "Thunar File Manager", "thunar %U"};
    // Another program whose name merely begins with "thunar", so it must not answer for "thunar".
    const EntryFile thunarSettings{"thunar-settings.desktop", "File Manager Settings", "thunar-settings"};
    const EntryFile cajaComputer{"caja-computer.desktop", "Computer", "/usr/bin/caja --no-desktop computer:",
                                 "NoDisplay=true\n"};
    const EntryFile cajaHome{"caja-home.desktop", "Home Folder", "/usr/bin/caja --no-desktop"};
    const EntryFile cajaBrowser{"caja-browser.desktop", "Caja", "/usr/bin/caja --no-desktop --browser %U"};
    // With "--no-desktop" as its one argument beside the field code, this is plainer than the
    // computer and browser entries, which have two each. It therefore wins when the entry without
    // arguments is absent.
    const EntryFile cajaFolders{"caja-folder-handler.desktop", "Caja", "/usr/bin/caja --no-desktop %U"};
    // NoDisplay keeps an entry out of menus but not from naming its program: this one is expected
    // to win over all the other caja entries.
    const EntryFile caja{"caja.desktop", "Caja", "/usr/bin/caja", "NoDisplay=true\n"};
    // This entry and the next run the same program. A window class picks between them by
    // StartupWMClass; without one, the entry with no option wins.
    const EntryFile writer{"libreoffice-writer.desktop", "Writer", "libreoffice --writer %U",
                           "StartupWMClass=libreoffice-writer\n"};
    const EntryFile startCenter{"libreoffice-startcenter.desktop", "Office", "libreoffice %U",
                                "StartupWMClass=libreoffice-startcenter\n"};
    const QList<Case> cases = {
        {"the bulk renamer in an earlier folder", {{bulkRename}, {thunarSettings, thunar}}, "", "thunar", "thunar"},
        {"the bulk renamer in the same folder", {{bulkRename, thunarSettings, thunar}}, "", "thunar", "thunar"},
        {"caja's guises, the plain entry last", {{cajaComputer, cajaHome, cajaBrowser}, {cajaFolders}, {caja}},
         "", "caja", "caja"},
        {"caja's guises without the plain entry", {{cajaComputer}, {cajaBrowser, cajaFolders}}, "", "caja",
         "caja-folder-handler"},
        {"a quoted program path with a space",
         {{{"notepad-new.desktop", "New Note", "\"/opt/Note Pad/notepad\" --new-window"}},
          {{"notepad.desktop", "Note Pad", "\"/opt/Note Pad/notepad\" %F"}}},
         "", "notepad", "notepad"},
        {"a program started through env",
         {{{"editor-new.desktop", "New Document", "env GDK_BACKEND=x11 editor --new-document"}},
          {{"editor.desktop", "Editor", "env GDK_BACKEND=x11 /usr/bin/editor %F"}}},
         "", "editor", "editor"},
        {"an entry with arguments is the program's only one",
         {{{"viewer-slides.desktop", "Slide Show", "viewer --slideshow %F"}}}, "", "viewer", "viewer-slides"},
        {"a window class still names its own entry", {{writer}, {startCenter}}, "libreoffice-writer",
         "libreoffice", "libreoffice-writer"},
        {"no class: the plain entry", {{writer}, {startCenter}}, "", "libreoffice", "libreoffice-startcenter"},
        {"a program no entry runs", {{bulkRename, thunar}}, "", "thunar-settings", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        QList<QString> folders;
        for (const QList<EntryFile>& files : c.folders) {
            folders.append(root.filePath(QString::number(folders.size())));
            for (const EntryFile& file : files) {
                ASSERT_TRUE(pelutest::writeFile(folders.last() + u'/' + QLatin1String(file.fileName), entryText(file)));
            }
        }
        // Made once all the files are in place, so it finds them whether it reads at once or on
        // the first search.
        DesktopEntryIndex index(folders);
        const std::optional<DesktopEntryIndex::Entry> found =
            index.find(QLatin1String(c.windowClass), QLatin1String(c.windowClass), QLatin1String(c.program));
        // Finding nothing becomes an empty string, which is what the case of a program no entry
        // runs expects.
        EXPECT_EQ(found ? found->id.toStdString() : std::string(), c.expectedId);
    }
}

// The user's own entry of an id is refused when it is not a small regular
// file; the entry of that id in the next data folder then names the program,
// as though the user's were not there, and never an entry of another id that
// runs the same program (Mousepad's settings, "mousepad --preferences").
TEST(DesktopEntryProgram, ARefusedEntryLeavesItsIdToTheNextFolder) {
    enum class Shape { plain, overLimit, atLimit, fifo };
    // One file to put in a folder, the folder given as an index into the three paths made in the
    // loop below.
    struct Placed {
        int folder;  // 0: $XDG_DATA_HOME, then $XDG_DATA_DIRS in order
        EntryFile file;
        Shape shape = Shape::plain;
    };
    struct Case {
        const char* name;
        QList<Placed> files;
        const char* expectedName;  // "" for no entry
    };
    const EntryFile mousepad{"org.xfce.mousepad.desktop", "Mousepad", "mousepad %U"};
    // The same file name as the entry above, hence the same id, but another Name, so the result
    // tells which folder's file was used.
    const EntryFile ownMousepad{"org.xfce.mousepad.desktop", "My Mousepad", "mousepad %U"};
    // A readable file that says Hidden, unlike a refused one, does count: it takes the id away
    // from the later folders too.
    const EntryFile hiddenMousepad{"org.xfce.mousepad.desktop", "My Mousepad", "mousepad %U", "Hidden=true\n"};
    // Runs the same program under another id, so it would be the wrong answer if a refused file
    // made the index give up on the id.
    const EntryFile settings{"org.xfce.mousepad-settings.desktop", "Text Editor Settings", "mousepad --preferences"};
    const QList<Case> cases = {
        {"a user entry over 1 MB", {{0, ownMousepad, Shape::overLimit}, {1, settings}, {1, mousepad}}, "Mousepad"},
        {"a user entry that is a FIFO", {{0, ownMousepad, Shape::fifo}, {1, settings}, {1, mousepad}}, "Mousepad"},
        {"refused in the first two folders",
         {{0, ownMousepad, Shape::overLimit}, {1, mousepad, Shape::fifo}, {1, settings}, {2, mousepad}},
         "Mousepad"},
        {"a valid user entry", {{0, ownMousepad}, {1, settings}, {1, mousepad}}, "My Mousepad"},
        {"a user entry of exactly 1 MB", {{0, ownMousepad, Shape::atLimit}, {1, mousepad}}, "My Mousepad"},
        {"a hidden user entry hides the system's", {{0, hiddenMousepad}, {1, mousepad}}, ""},
    };
    constexpr qsizetype limit = 1024 * 1024;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        // All three folders are given in every case, though the last gets a file in only one of
        // them.
        const QList<QString> folders = {root.filePath(QStringLiteral("home")), root.filePath(QStringLiteral("dir1")),
                                        root.filePath(QStringLiteral("dir2"))};
        QStringList fifos;
        for (const Placed& placed : c.files) {
            const QString path = folders.at(placed.folder) + u'/' + QLatin1String(placed.file.fileName);
            QByteArray text = entryText(placed.file);
            // Nothing is written to a FIFO, as opening it for writing would block until a reader
            // came. Its path is kept for the release below.
            if (placed.shape == Shape::fifo) {
                ASSERT_TRUE(pelutest::makeFifo(path));
                fifos.append(path);
                continue;
            }
            if (placed.shape == Shape::overLimit || placed.shape == Shape::atLimit) {
                // Translations and comments make up the size.
                const qsizetype size = placed.shape == Shape::overLimit ? limit + 1 : limit;
                // The 2 is for the '#' and the newline. With 100 bytes of text and a size of
                // 1048576, 1048474 letters are added and the sum is exact. Being a comment, the
                // line changes the size and not the meaning of the entry.
                const QByteArray comment = '#' + QByteArray(size - text.size() - 2, 'x') + '\n';
                text.append(comment);
                ASSERT_EQ(text.size(), size);
            }
            ASSERT_TRUE(pelutest::writeFile(path, text));
        }
        DesktopEntryIndex index(folders);
        // Has to exist before the search, so that an index stuck on opening a FIFO is let go and
        // the test fails instead of hanging.
        pelutest::FifoRelease release(fifos);
        const std::optional<DesktopEntryIndex::Entry> found =
            index.find(QStringLiteral("Mousepad"), QStringLiteral("mousepad"), QStringLiteral("mousepad"));
        EXPECT_FALSE(release.finish()) << "the index waited for a FIFO's writer";
        // The name is compared first because the id is the same whichever folder the entry came
        // from.
        EXPECT_EQ(found ? found->name.toStdString() : std::string(), c.expectedName);
        if (found) {
            EXPECT_EQ(found->id.toStdString(), "org.xfce.mousepad");
        }
        // The list must agree with the search: the id appears once even when two or three folders
        // have a file for it, and not at all when the user's entry hides it.
        qsizetype listed = 0;
        for (const DesktopEntryIndex::Entry& entry : index.entries()) {
            listed += entry.id == QLatin1String("org.xfce.mousepad") ? 1 : 0;
        }
        // The first character of an empty expected name is the terminating zero, so that case
        // expects no listing.
        EXPECT_EQ(listed, *c.expectedName ? 1 : 0);
    }
}

TEST(DesktopEntryProgram, ExecIsSplitIntoWordsAsLaunchersSplitIt) {
    struct Case {
        const char* exec;
        QStringList words;
    };
    const QList<Case> cases = {
        {"thunar --bulk-rename %F", {"thunar", "--bulk-rename", "%F"}},
        {"  caja\t --no-desktop   computer: ", {"caja", "--no-desktop", "computer:"}},
        {R"("/opt/Note Pad/notepad" --title "say \"hi\" to \$HOME" "")",
         {"/opt/Note Pad/notepad", "--title", "say \"hi\" to $HOME", ""}},
        {R"(/opt/My\ App/app\s--name=a\\\\b)", {"/opt/My App/app", "--name=a\\b"}},
        {"sh -c 'echo \"one two\"'", {"sh", "-c", "echo \"one two\""}},
        {"env LANG=C editor", {"env", "LANG=C", "editor"}},
        {R"("/opt/unclosed --flag)", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DesktopEntryFile::execArguments(QString::fromUtf8(c.exec)), c.words) << c.exec;
    }
}

}  // namespace
