/*
 * Chooses a detail level from the scale and an orientation from the heading, then fills the tile
 * grid around the position. draw runs chooseLevel, orient and fetchGrid in that order, because
 * fetchGrid reads the level and letter the first two set. fetchGrid decides whether the pictures
 * can stay by comparing centre tile, mode and level with the remembered ones, and in either case
 * moves the origin.
 */
#include "mapview/AerialImageryLayer.h"

#include "geometry/WebMercator.h"
#include "geometry/WorldUnits.h"

#include <cstdio>

namespace korvel {

namespace {

constexpr int kTile = ImageryTile::kSize;

// Remainder in 0..255 of a pixel position inside its tile.
int withinTile(int64_t pixel) {
    // The mask needs a power-of-two tile size and, unlike %, stays non-negative: -1 gives 255.
    return int(pixel & (kTile - 1));
}

}  // namespace

int64_t AerialImageryLayer::tilesPerSide(char level) {
    return int64_t(1) << (18 - (level - '1'));
}

int AerialImageryLayer::centreCell(int count, int offset) {
    return count / 2 - (count % 2 == 0 && offset <= 127 ? 1 : 0);
}

bool AerialImageryLayer::chooseLevel(float scale, int32_t latitude) {
    if (scale > kMaxScale) return false;
    const double base = double(latitudeCosFactor(latitude)) * kLevelBase;
    for (int step = 0; step < 4; ++step) {
        // The limits are 2, 4, 8 and 16 times the base, each exclusive. A scale of 5 bases fails 2
        // and 4, passes 8, and gives level '3' with a levelScale of 4 bases. When no level fits,
        // the old level and levelScale stay.
        if (double(scale) < base * double(2 << step)) {
            level = char('1' + step);
            levelScale = float(base * double(1 << step));
            return true;
        }
    }
    return false;
}

void AerialImageryLayer::orient(int32_t heading) {
    // The quarter turns of the mode are taken against the heading, so mode 1
    // (east up) turns the view by 90 - heading.
    orientation.baseAngle = heading;
    // The sector bounds are saved around setMode, so they leave this method unchanged.
    const int32_t sectorLow = orientation.sectorLow, sectorHigh = orientation.sectorHigh;
    orientation.setMode(orientation.mode);
    orientation.sectorLow = sectorLow;
    orientation.sectorHigh = sectorHigh;
}

int AerialImageryLayer::quarterTurns() const {
    switch (orientation.letter) {
        case 'E':
            return 1;
        case 'S':
            return 2;
        case 'W':
            return 3;
        default:
            return 0;
    }
}

bool AerialImageryLayer::draw(int32_t longitude, int32_t latitude, float scale, int32_t heading) {
    if (!chooseLevel(scale, latitude)) return false;
    orient(heading);
    const bool shown = fetchGrid(latitude, longitude);
    // Stored only after fetchGrid, which compares the new mode and level with these; storing them
    // earlier would hide a change.
    lastMode = orientation.mode;
    lastLevel = level;
    return shown;
}

bool AerialImageryLayer::fetchAndDecode(ImageryTile& tile, int32_t column, int32_t row) {
    if (!store_.fetchTile(column, row, orientation.letter, level, header_, data_)) return false;
    // A tile that is no 256-pixel JPEG keeps its cell's previous picture.
    tile.decodeJoined(header_.data(), header_.size(), data_.data(), data_.size(), quarterTurns());
    return true;
}

bool AerialImageryLayer::fetchGrid(int32_t latitude, int32_t longitude) {
    if (flags() != kReady) return false;
    const int64_t n = tilesPerSide(level);
    const int64_t px = webMercatorX(longitude, n), py = webMercatorY(latitude, n);
    // Pixel 1000 lies in tile 1000 >> 8 = 3, at offset 232 inside it.
    const int32_t tx = int32_t(px >> 8), ty = int32_t(py >> 8);
    const bool current =
        gridCurrent && tx == centreColumn && ty == centreRow && orientation.mode == lastMode && level == lastLevel;
    const int mx = withinTile(px), my = withinTile(py);
    int offsetX = mx, offsetY = my;
    // Turns the offset inside the tile the way the picture itself is turned. With east up, offset
    // (40, 100) becomes (100, 216): south runs to the right and east runs upwards.
    switch (orientation.letter) {
        case 'E':
            offsetX = my;
            offsetY = kTile - mx;
            break;
        case 'S':
            offsetX = kTile - mx;
            offsetY = kTile - my;
            break;
        case 'W':
            offsetX = kTile - my;
            offsetY = mx;
            break;
        default:
            break;
    }
    const int ci = centreCell(rows(), offsetY), cj = centreCell(columns(), offsetX);
    ImageryTile& centre = *tile(ci, cj);
    // The centre tile is fetched before anything is changed, so when it is missing the pictures,
    // centre cell and origin stay as they were.
    if (!current && !store_.fetchTile(tx, ty, orientation.letter, level, header_, data_)) return false;
    centreCellColumn = cj;
    centreCellRow = ci;
    // Puts the position on the layer's own offset point: in cell 1 with offset 100, the origin
    // lies 356 pixels before it. The this-> is needed because the locals hide the methods of the
    // same name.
    setOrigin(this->offsetX() - cj * kTile - offsetX, this->offsetY() - ci * kTile - offsetY);
    lastLongitude = longitude;
    lastLatitude = latitude;
    if (!current) {
        // Cleared while the cells are being replaced, so that a missing neighbour, which ends the
        // refill early, makes the next call load the whole grid again.
        gridCurrent = false;
        centre.decodeJoined(header_.data(), header_.size(), data_.data(), data_.size(), quarterTurns());
        for (int i = 0; i < rows(); ++i) {
            for (int j = 0; j < columns(); ++j) {
                if (i == ci && j == cj) continue;
                int32_t dx = j - cj, dy = i - ci;
                // Translates a step in the grid into a step in tile columns and rows, matching the
                // turn of the offsets above. With east up, the cell above the centre (i = ci - 1)
                // is the tile one column further east.
                switch (orientation.letter) {
                    case 'E':
                        dx = ci - i;
                        dy = j - cj;
                        break;
                    case 'S':
                        dx = cj - j;
                        dy = ci - i;
                        break;
                    case 'W':
                        dx = i - ci;
                        dy = cj - j;
                        break;
                    default:
                        break;
                }
                if (!fetchAndDecode(*tile(i, j), tx + dx, ty + dy)) return false;
            }
        }
    }
    gridCurrent = true;
    centreColumn = tx;
    centreRow = ty;
    return true;
}

bool AerialImageryLayer::checkPosition(int32_t longitude, int32_t latitude) {
    // The remembered position is set once the centre tile is available, even if a neighbour then
    // fails.
    if (longitude == lastLongitude && latitude == lastLatitude) {
        scrollGrid(0, 0);
        return true;
    }
    std::printf("*** dx=%d, dy=%d\n", int(longitude - lastLongitude), int(latitude - lastLatitude));
    return false;
}

}  // namespace korvel
