#include "ui/grid/HeaderDialog.h"

#include "core/text/LanguageTable.h"
#include "core/text/SafeFormat.h"
#include "core/text/Utf8Prefix.h"
#include "ui/ToolkitEnvironment.h"

#include <cstring>

namespace korvel {
namespace {

constexpr int kLanguageTable = 6;
// "%s %s": the application name and the second part of the title.
constexpr int kTitleFormat = 85;
constexpr int kAppNameEntry = 3;
constexpr int kAppSecondEntry = 4;

}  // namespace

HeaderDialog::HeaderDialog() {
    addChild(&headerBar);
}

HeaderDialog::~HeaderDialog() {
    removeAllChildren();
}

void HeaderDialog::setTitleText(std::string_view title) {
    const std::string_view cut = utf8Prefix(title, kTitleBytes - 1);
    if (cut != headerBar.title()) headerBar.setTitle(std::string(cut).c_str());
}

void HeaderDialog::onShow() {
    UIDialog::onShow();
    const char* format = LanguageTable::global().getString(kTitleFormat, kLanguageTable);
    if (format == nullptr || std::strcmp(format, LanguageTable::kMissingText) == 0) return;
    ToolkitEnvironment& host = toolkitEnvironment();
    std::string name = "????";
    std::string second = "????";
    host.customisationText(kAppNameEntry, name);
    host.customisationText(kAppSecondEntry, second);
    // The language text is the format: only the two names are substituted.
    setTitleText(safeFormat(format, {name, second}));
}

void HeaderDialog::layout(const Rect& rect, RasterCanvas& canvas) {
    UIDialog::layout(rect, canvas);
    headerBar.layout(rect, canvas);
}

}  // namespace korvel
