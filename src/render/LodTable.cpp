/*
 * Holds the default scale limits and sizes that decide what a map frame shows, and keeps the
 * road-width base in step with the mode flags. The quality table starts as a copy of the normal
 * one, so the POI levels and label sizes it does not overwrite are shared. Code that changes flags
 * or one of the three widths directly has to call updateWidthBase() itself.
 */
#include "render/LodTable.h"

#include <cstddef>
#include <iterator>

#include "mapdata/MapScaleTable.h"

namespace korvel {
namespace {

template <size_t N>
void setMaxima(ScaleRange (&ranges)[N], const uint32_t (&maxima)[N]) {
    // A maximum of 200 includes scale 200 but not 201. N is deduced from both arguments, so a list
    // of the wrong length does not compile.
    for (size_t i = 0; i < N; ++i) ranges[i] = {maxima[i], 0};
}

template <size_t N>
void copy(uint32_t (&to)[N], const uint32_t (&from)[N]) {
    for (size_t i = 0; i < N; ++i) to[i] = from[i];
}

constexpr uint32_t A = LodTable::kAlways;

}  // namespace

LodTable LodTable::normalDefaults() {
    LodTable t;
    setMaxima(t.areaLayers, {A, A, A, A, A, A, A, A, 300, 250, 186, 186, 50, 20, 10, 331, 0, 0, 0, 0, 0, 0});
    setMaxima(t.roadClasses, {A, A, A, 200, 60, 50, 40, 30, 20, A});
    copy(t.roadValues, {1000, 1000, 500, 250, 120, 60, 40, 20, 10, 4000});
    setMaxima(t.placeClasses, {A, A, 65000, 50000, 35000, 20000, 20000, 20000, 10000, 5000, 1000, 600, 200, 10});
    copy(t.placeLabelSizes, {10, 10, 10, 9, 9, 8, 8, 8, 7, 7, 6, 6, 6, 5});
    copy(t.roadLabelSizes, {8, 8, 7, 7, 7, 7, 6, 6, 6, 6});
    setMaxima(t.poiLevels, {A, A, A, 16000, 8000, 4000, 2000, 1000, 500, 250, 120, 60, 30, 10, 6, 5});
    return t;
}

LodTable LodTable::qualityDefaults() {
    LodTable t = normalDefaults();
    setMaxima(t.areaLayers, {A, A, A, A, A, A, A, A, 450, 450, 220, 300, 100, 40, 20, 20035, 0, 0, 0, 0, 0, 0});
    setMaxima(t.roadClasses, {A, A, A, 1000, 600, 150, 100, 80, 60, A});
    setMaxima(t.placeClasses, {A, A, A, A, A, A, A, 20000, 10000, 5000, 1000, 600, 200, 1});
    // While these stay zero, MapPainter::roadWidth() answers 0: roads become thin lines and get no
    // names.
    copy(t.roadValues, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    return t;
}

void LodTable::setMode(bool imagery) {
    flags = static_cast<uint16_t>(imagery ? (flags | kImageryFlag) : (flags & ~kImageryFlag));
    updateWidthBase();
}

void LodTable::setDemo(bool demo) {
    flags = static_cast<uint16_t>(demo ? (flags | kDemoFlag) : (flags & ~kDemoFlag));
    updateWidthBase();
}

void LodTable::updateWidthBase() {
    // The imagery flag matters here only together with the demo flag; without the latter mapWidth
    // applies.
    if (!(flags & kDemoFlag))
        widthBase = mapWidth;
    else
        widthBase = (flags & kImageryFlag) ? imageryWidth : navigationWidth;
}

void LodTable::setLabelSize(std::string_view name, uint32_t size) {
    const MapScaleTable::LabelSlot slot = MapScaleTable::labelSlot(name);
    if (!slot.known || !slot.writes) {
        return;
    }
    if (slot.road) {
        roadLabelSizes[slot.index] = size;
    } else if (slot.index < std::size(placeLabelSizes)) {
        placeLabelSizes[slot.index] = size;
    }
}

}  // namespace korvel
