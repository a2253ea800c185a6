// What is known about one installed map: its product, version and release,
// its description, the "about" text the map file carries, the 3D objects
// that come with it and the speed cameras stored for its country.
#pragma once

#include "graphics/3d/Map3DObjects.h"
#include "screens/ScreenId.h"
#include "ui/DialogId.h"
#include "ui/NamedFields.h"
#include "ui/dialogs/BaseInfoDialog.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvel {

class MapFile;

// Where the information screen finds what the map file itself lacks.
class MapInfoSource {
public:
    virtual ~MapInfoSource() = default;
    // The map's 3D set as the map view loaded it; none when the view has none.
    virtual std::optional<Map3DSectionInfo> objects3D(const std::string& /*mapPath*/) { return std::nullopt; }
    // The speed cameras stored for the country (0 when none or unknown) and
    // the date of their newest list ("" when unknown).
    virtual uint32_t cameraCount(uint16_t /*country*/) { return 0; }
    virtual std::string cameraListDate(uint16_t /*country*/) { return {}; }
};

class MapInfoDialog : public BaseInfoDialog, public NamedFields {
public:
    // Texts taken from the map are cut to this many bytes, the whole text
    // to kMaxTextBytes, each at a character boundary with an ellipsis.
    static constexpr size_t kMaxPieceBytes = 2048;
    static constexpr size_t kMaxTextBytes = 8192;
    // A 3D version text longer than this is shown in two parts.
    static constexpr size_t kSplitLength = 18;
    static constexpr size_t kTailLength = 15;

    // Neither the map nor the source is owned; both outlive the dialog.
    MapInfoDialog(MapFile& map, MapInfoSource& source);

    const char* getClassName() const override { return "MapInfoDialog"; }
    int getDialogId() const override { return kMapInfoDialog; }
    void onShow() override;
    // The page's text as its row shows it (markup included).
    std::vector<NamedField> namedFields() const override;

    // The text shown, rebuilt on every show.
    static std::string buildText(MapFile& map, MapInfoSource& source);
    // The text cut to at most maxBytes at a character boundary, "..." last.
    static std::string cut(const std::string& text, size_t maxBytes);

private:
    MapFile& map_;
    MapInfoSource& source_;
};

}  // namespace korvel
