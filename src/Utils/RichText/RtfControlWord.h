#pragma once

#include <QString>
#include <QStringView>

// The RTF control words the reader acts on; any other word is `unknown`.
enum class RtfControlWord {
    unknown,
    ansicpg,
    b,
    background,
    bin,
    blue,
    cb,
    cf,
    chcbpat,
    colortbl,
    cpg,
    deff,
    f,
    fcharset,
    fi,
    field,
    fldrslt,
    fonttbl,
    fs,
    green,
    highlight,
    i,
    li,
    listtext,
    mac,
    nosupersub,
    page,
    par,
    pard,
    pc,
    pca,
    plain,
    pntext,
    qc,
    qj,
    ql,
    qr,
    red,
    ri,
    row,
    sa,
    sb,
    sect,
    shp,
    sn,
    strike,
    striked,
    sub,
    super,
    sv,
    u,
    uc,
    ud,
    ul,
    uld,
    uldash,
    uldb,
    ulnone,
    ulth,
    ulw,
    ulwave,
    upr,
    v,
};

// The control word named `word` (its letters, without the backslash).
RtfControlWord rtfControlWord(QStringView word);

// Whether `word` opens a destination whose content is not part of the text.
bool isSkippedRtfDestination(QStringView word);

// The text a symbol word stands for (\emdash, \tab, ...); empty for
// any other word.
QString rtfSpecialCharacter(QStringView word);
