// Where the aerial imagery layer gets its tiles: a fetch by tile column and
// row of a detail level, for one orientation of the view, answering a JPEG
// header shared by the tiles and the tile's JPEG body.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvel {

class ImageryStore {
public:
    virtual ~ImageryStore() = default;
    // False when the store has no such tile; header and data are then empty.
    // Tiles come north up whatever the letter: the layer turns them for the view.
    virtual bool fetchTile(int32_t column, int32_t row, char letter, char level, std::vector<uint8_t>& header,
                           std::vector<uint8_t>& data) = 0;
};

// The card's tile folder "AerialImagery/<level>/<column>_<row>.jpg": north-up
// JPEG files, each whole (an empty header). Files beyond kMaxTileBytes are
// refused.
class TileFolderStore : public ImageryStore {
public:
    static constexpr size_t kMaxTileBytes = 1024 * 1024;

    explicit TileFolderStore(std::string folder) : folder_(std::move(folder)) {}
    bool fetchTile(int32_t column, int32_t row, char letter, char level, std::vector<uint8_t>& header,
                   std::vector<uint8_t>& data) override;
    const std::string& folder() const { return folder_; }

private:
    std::string folder_;
};

}  // namespace korvel
