/*
 * Builds a one-row list page from four markup blocks: name, version, modules and credits. onShow()
 * renews the blocks and the title, and layout() wraps the blocks in a fresh InfoRowItem for the
 * list pane, building them itself if that has not happened yet. The list is given plain pointers
 * to what row_ and items_ own, so it is emptied before either is replaced or destroyed.
 */
#include "screens/info/VersionInfoDialog.h"

#include "core/config/AppEnvironment.h"
#include "core/text/SafeFormat.h"
#include "core/text/Utf8Prefix.h"
#include "screens/info/LanguageText.h"

namespace korvel {
namespace {

constexpr int kTitleFormat = 2;
constexpr int kVersionText = 6;

struct Component {
    const char* title;
    const char* notice;
    const char* address;
};

// The notices are those of the components' own licences.
constexpr Component kComponents[] = {
    {"OpenStreetMap data", "Map data (c) OpenStreetMap contributors, available under the Open Database License (ODbL).",
     "https://www.openstreetmap.org/copyright"},
    {"SDL2", "Copyright (C) 1997-2022 Sam Lantinga. zlib licence.", "https://www.libsdl.org/"},
    {"FreeType", "Portions of this software are copyright (C) 1996-2022 The FreeType Project. All rights reserved.",
     "https://freetype.org/"},
    {"libpng", "Copyright (c) 1995-2022 The PNG Reference Library Authors. libpng licence.",
     "http://www.libpng.org/pub/png/libpng.html"},
    {"libjpeg-turbo", "This software is based in part on the work of the Independent JPEG Group.",
     "https://libjpeg-turbo.org/"},
    {"zlib", "Copyright (C) 1995-2013 Jean-loup Gailly and Mark Adler.", "https://zlib.net/"},
    {"SQLite", "SQLite is in the public domain.", "https://sqlite.org/"},
    {"libcurl", "Copyright (c) 1996-2022 Daniel Stenberg and many contributors. curl licence.", "https://curl.se/"},
    {"Mesa", "Copyright (C) 1999-2022 Brian Paul and others. MIT licence.", "https://www.mesa3d.org/"},
    {"eSpeak NG", "Copyright (C) 2005-2014 Jonathan Duddington, 2015-2022 Reece H. Dunn. GPL version 3 or later.",
     "https://github.com/espeak-ng/espeak-ng"},
};

// An edition's text, "????" when it has none.
std::string orMissing(std::string text) {
    return text.empty() ? "????" : text;
}

std::string block(const std::string& text, size_t bytes) {
    // The limit is one below the named size: kBlockBytes, 260, asks for at most 259 bytes.
    return std::string(utf8Prefix(text, bytes - 1));
}

}  // namespace

VersionInfoDialog::VersionInfoDialog(InfoHost& host) : BaseListDialog(&kDefaultListDescriptor), host_(host) {}

VersionInfoDialog::~VersionInfoDialog() {
    // The members of this class are destroyed before the inherited list pane, so the pane must
    // drop its pointers to them here.
    listPane.container().setItems(nullptr, 0);
}

std::string VersionInfoDialog::creditsBlock() {
    std::string text =
        "<br><b>Credits / Disclaimer:</b><br><br>The following components are included in this application:<br>";
    for (const Component& c : kComponents) {
        // The explicit std::string starts the chain, as two C string pointers cannot be added with
        // +.
        text += std::string("<br><b>") + c.title + "</b><br><br>" + c.notice + "<br><br>" + c.address + "<br>";
    }
    text += "<br>";
    return block(text, kCreditsBytes);
}

void VersionInfoDialog::buildBlocks() {
    const std::string name = orMissing(host_.editionName());
    headerBlock_ = block("<b>" + name + "</b>", kBlockBytes);
    std::string version =
        safeFormat("<br>%s <mrac>%s</mrac> <mrac>%s</mrac><br>", {languageText(kVersionText), kAppVersion, kBuildText});
    // A note goes on a line of its own; an empty one adds no break.
    if (const std::string note = host_.versionNote(); !note.empty()) version += "<br>" + note;
    versionBlock_ = block(version, kBlockBytes);
    modulesBlock_ =
        block("<br><b><font color=\"000000\">Enabled Modules:</font></b></color><br><br>Auto Install", kBlockBytes);
    creditsBlock_ = creditsBlock();
    const std::string title =
        block(safeFormat(languageText(kTitleFormat), {name, orMissing(host_.editionSubtitle())}), kTitleBytes);
    // onShow() comes here on each showing, so the header bar is touched only when the title
    // differs.
    if (title != title_) {
        title_ = title;
        headerBar.setTitle(title_.c_str());
    }
}

void VersionInfoDialog::onShow() {
    BaseListDialog::onShow();
    buildBlocks();
}

void VersionInfoDialog::layout(const Rect& rect, RasterCanvas& canvas) {
    // Assigning row_ below deletes the old item, so the list must let go of it first.
    listPane.container().setItems(nullptr, 0);
    if (headerBlock_.empty()) buildBlocks();
    row_ = std::make_unique<InfoRowItem>(headerBlock_.c_str(), versionBlock_.c_str(), modulesBlock_.c_str(),
                                         creditsBlock_.c_str());
    items_ = {row_.get()};
    // The list gets its items before the base layout runs, and the scroll bar follows last.
    listPane.container().setItems(&items_, 0);
    BaseListDialog::layout(rect, canvas);
    listPane.updateScrollBar();
}

}  // namespace korvel
