/*
 * Turns a triangle list into one long strip plus loose triangles. neighbourLists() links triangles
 * across shared edges, buildRuns() follows those links greedily into runs and uses the lists up on
 * the way, and appendRun() adds each run that is long enough to the strip, joined to the previous
 * one by degenerate triangles. Shorter runs go to the loose list. For a consistently wound mesh
 * the winding is kept, which is why triangles are rotated and runs start on even strip places.
 */
#include "graphics/model/TriangleStrips.h"

#include "graphics/model/ModelStream.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <utility>

namespace korvel {
namespace {

using Triangle = std::array<uint16_t, 3>;

// Start value of the minimum searches in buildRuns(). If no count lies below it, the first
// candidate stands.
constexpr std::size_t kStartCount = 9999;

// Neighbour lists in ascending order: triangles sharing an edge that runs
// the other way round (a consistently wound mesh).
std::vector<std::vector<uint32_t>> neighbourLists(const std::vector<Triangle>& tris) {
    // Edges are directed: triangles 0,1,2 and 2,1,3 are neighbours because one runs from 1 to 2
    // and the other from 2 to 1.
    std::multimap<std::pair<uint16_t, uint16_t>, uint32_t> edges;
    for (uint32_t t = 0; t < tris.size(); ++t) {
        for (int e = 0; e < 3; ++e) {
            edges.emplace(std::pair{tris[t][e], tris[t][(e + 1) % 3]}, t);
        }
    }
    // Sets drop a neighbour found over two edges and keep the ascending order on which ties in
    // buildRuns() rest.
    std::vector<std::set<uint32_t>> sets(tris.size());
    for (uint32_t t = 0; t < tris.size(); ++t) {
        for (int e = 0; e < 3; ++e) {
            auto [first, last] = edges.equal_range({tris[t][(e + 1) % 3], tris[t][e]});
            for (auto it = first; it != last; ++it) {
                // A triangle with a repeated vertex holds its own reversed edge and must not
                // become its own neighbour.
                if (it->second != t) {
                    sets[t].insert(it->second);
                }
            }
        }
    }
    std::vector<std::vector<uint32_t>> lists(tris.size());
    for (std::size_t t = 0; t < tris.size(); ++t) {
        lists[t].assign(sets[t].begin(), sets[t].end());
    }
    return lists;
}

// Puts each triangle into exactly one run. A visited triangle is struck from its neighbours'
// lists, so the list of an unvisited one names unvisited triangles only, and its length is the
// number of ways still open.
std::vector<std::vector<uint32_t>> buildRuns(std::vector<std::vector<uint32_t>>& lists) {
    std::set<uint32_t> unvisited;
    for (uint32_t t = 0; t < lists.size(); ++t) {
        unvisited.insert(t);
    }
    std::vector<std::vector<uint32_t>> runs;
    while (!unvisited.empty()) {
        uint32_t start = *unvisited.begin();
        std::size_t fewest = kStartCount;
        for (uint32_t t : unvisited) {
            if (lists[t].size() < fewest) {
                fewest = lists[t].size();
                start = t;
                // One open way or none marks the end of a chain, so the search stops here. A
                // triangle with none further on gets its own run later.
                if (fewest <= 1) {
                    break;
                }
            }
        }
        unvisited.erase(start);
        std::vector<uint32_t> run{start};
        uint32_t current = start;
        while (!lists[current].empty()) {
            for (uint32_t n : lists[current]) {
                std::erase(lists[n], current);
            }
            // The neighbour with the fewest ways left is taken before it gets cut off; on a tie
            // the lowest index wins.
            uint32_t chosen = lists[current].front();
            std::size_t least = kStartCount;
            for (uint32_t n : lists[current]) {
                if (lists[n].size() < least) {
                    least = lists[n].size();
                    chosen = n;
                }
            }
            run.push_back(chosen);
            unvisited.erase(chosen);
            current = chosen;
        }
        runs.push_back(std::move(run));
    }
    return runs;
}

bool contains(const Triangle& t, uint16_t v) {
    return t[0] == v || t[1] == v || t[2] == v;
}

// The vertex of t that other does not share (the first such one).
uint16_t freeVertex(const Triangle& t, const Triangle& other) {
    for (uint16_t v : t) {
        if (!contains(other, v)) {
            return v;
        }
    }
    // Reached only if all three vertices are shared.
    return t[0];
}

void appendRun(std::vector<uint16_t>& strip, const std::vector<Triangle>& tris, const std::vector<uint32_t>& run) {
    Triangle first = tris[run[0]];
    // Rotate (winding kept) so that the vertex off the shared edge leads; a
    // lone triangle is taken as j, k, i.
    int lead = 1;
    if (run.size() > 1) {
        const uint16_t p = freeVertex(first, tris[run[1]]);
        lead = first[0] == p ? 0 : (first[1] == p ? 1 : 2);
    }
    const Triangle pqr{first[std::size_t(lead)], first[std::size_t((lead + 1) % 3)],
                       first[std::size_t((lead + 2) % 3)]};
    // Strip 0,1,2,3 and run 7,8,9 give 0,1,2,3,3,7,7,8,9. The new triangle starts at place 6; on
    // an odd place a strip would flip its winding.
    if (!strip.empty()) {
        const bool odd = strip.size() % 2 == 1;
        const uint16_t last = strip.back();
        strip.push_back(last);
        strip.push_back(pqr[0]);
        if (odd) {
            // One more so that the run starts on an even place (winding kept).
            strip.push_back(pqr[0]);
        }
    }
    strip.insert(strip.end(), pqr.begin(), pqr.end());
    for (std::size_t i = 1; i < run.size(); ++i) {
        const Triangle& t = tris[run[i]];
        const uint16_t w = freeVertex(t, tris[run[i - 1]]);
        const uint16_t a = strip[strip.size() - 2];
        const uint16_t b = strip.back();
        // The next triangle must share the strip's last two vertices. If it hangs on another edge,
        // the missing vertex goes in before the last: 0,1,2,3 followed by triangle 3,1,4 becomes
        // 0,1,2,1,3,4, where 1,2,1 is degenerate and 2,1,3 is still drawn.
        for (uint16_t v : t) {
            if (v != a && v != b && v != w) {
                strip.insert(strip.end() - 1, v);
                break;
            }
        }
        strip.push_back(w);
    }
}

}  // namespace

TriangleStrips::TriangleStrips(std::vector<uint16_t> strip, std::vector<uint16_t> loose)
    : strip_(std::move(strip)), loose_(std::move(loose)) {}

TriangleStrips::TriangleStrips(const uint16_t* indices, uint32_t indexCount, int minimumLength) {
    buildTriangleStrips(*this, indices, indexCount, minimumLength);
}

bool TriangleStrips::write(ModelStream& stream) const {
    // Checked before anything is written, as both counts are stored in 16 bits.
    if (strip_.size() > UINT16_MAX || loose_.size() > UINT16_MAX) {
        return false;
    }
    bool ok = writeUInt16(stream, uint16_t(strip_.size())) && writeUInt16(stream, uint16_t(loose_.size()));
    for (const auto* list : {&strip_, &loose_}) {
        for (uint16_t v : *list) {
            ok = ok && writeUInt16(stream, v);
        }
    }
    return ok;
}

void TriangleStrips::clear() {
    strip_.clear();
    loose_.clear();
}

int TriangleStrips::maxIndex() const {
    int result = -1;
    for (const auto* list : {&strip_, &loose_}) {
        for (uint16_t v : *list) {
            result = std::max(result, int(v));
        }
    }
    return result;
}

void buildTriangleStrips(TriangleStrips& strips, const uint16_t* indices, uint32_t indexCount, int minimumLength) {
    strips.clear();
    // Indices after the last full triple are ignored: 8 indices make 2 triangles.
    std::vector<Triangle> tris(indexCount / 3);
    for (std::size_t t = 0; t < tris.size(); ++t) {
        tris[t] = {indices[3 * t], indices[3 * t + 1], indices[3 * t + 2]};
    }
    auto lists = neighbourLists(tris);
    std::vector<uint16_t> strip;
    std::vector<uint16_t> loose;
    for (const auto& run : buildRuns(lists)) {
        // With minimumLength 1 a run needs 3 triangles to enter the strip. Signed 64 bits keep the
        // sum from overflowing and a negative minimum from turning into a huge one.
        if (int64_t(run.size()) < int64_t(minimumLength) + 2) {
            for (uint32_t t : run) {
                loose.insert(loose.end(), {tris[t][1], tris[t][2], tris[t][0]});
            }
        } else {
            appendRun(strip, tris, run);
        }
    }
    strips = TriangleStrips(std::move(strip), std::move(loose));
}

}  // namespace korvel
