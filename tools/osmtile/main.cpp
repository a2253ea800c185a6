// osmtile IN.osm.pbf OUT.osm.pbf G [--motorway]: writes the extract G x G
// times side by side, so that anyone can build maps 1, 4, 16, 64 and 256
// times the size of a real one. Copy (column, row) is shifted by whole tile
// widths and heights (the extract's node box and a small gap), its ids are
// those of the original plus the copy's number times an id stride, and
// neighbouring copies are joined by a road from the outermost node of a
// primary road of one to the facing node of the next: a country of
// repeated provinces linked by main roads. With --motorway the joins are
// motorways, a spine through the tiles. It prints the shift between copies.
#include "usage/ToolUsage.h"

#include <osmium/builder/osm_object_builder.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/io/any_output.hpp>
#include <osmium/memory/buffer.hpp>
#include <osmium/osm.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <unordered_map>

namespace {

const char kUsage[] =
    "usage: osmtile IN.osm.pbf OUT.osm.pbf G [--motorway]\n"
    "  writes the extract G x G times (G from 1 to 64), side by side and joined by roads\n"
    "  --motorway  joins the copies by motorways instead of primary roads\n";

constexpr int kMaxGrid = 64;
// The gap between copies, in degrees: the joining roads are this long at
// least, and no copy's data overlaps its neighbour's.
constexpr double kGapDegrees = 0.01;

// The ends of the primary roads that face each neighbour.
struct Anchors {
    osmium::object_id_type east = 0, west = 0, north = 0, south = 0;
    osmium::Location eastAt, westAt, northAt, southAt;
};

struct Extract {
    osmium::memory::Buffer buffer{1024 * 1024, osmium::memory::Buffer::auto_grow::yes};
    osmium::Box box;
    osmium::object_id_type maxId = 0;
    Anchors anchors;
};

bool isPrimary(const osmium::Way& way) {
    const char* highway = way.tags()["highway"];
    return highway != nullptr && (std::string(highway) == "primary" || std::string(highway) == "trunk");
}

void findAnchors(Extract& extract) {
    std::unordered_map<osmium::object_id_type, osmium::Location> locations;
    for (const osmium::Node& node : extract.buffer.select<osmium::Node>()) locations[node.id()] = node.location();
    bool found = false;
    Anchors& a = extract.anchors;
    auto take = [&](osmium::object_id_type id, osmium::Location at) {
        if (!found || at.lon() > a.eastAt.lon()) a.east = id, a.eastAt = at;
        if (!found || at.lon() < a.westAt.lon()) a.west = id, a.westAt = at;
        if (!found || at.lat() > a.northAt.lat()) a.north = id, a.northAt = at;
        if (!found || at.lat() < a.southAt.lat()) a.south = id, a.southAt = at;
        found = true;
    };
    for (const osmium::Way& way : extract.buffer.select<osmium::Way>()) {
        if (!isPrimary(way)) continue;
        for (const osmium::NodeRef& ref : way.nodes()) {
            const auto at = locations.find(ref.ref());
            if (at != locations.end() && at->second.valid()) take(ref.ref(), at->second);
        }
    }
    if (!found) throw std::runtime_error("the extract has no primary road to join the copies with");
}

Extract readExtract(const std::string& path) {
    Extract extract;
    osmium::io::Reader reader(path);
    while (osmium::memory::Buffer buffer = reader.read()) extract.buffer.add_buffer(buffer), extract.buffer.commit();
    reader.close();
    for (const osmium::OSMObject& object : extract.buffer.select<osmium::OSMObject>()) {
        extract.maxId = std::max(extract.maxId, object.id());
        if (object.type() == osmium::item_type::node) {
            const osmium::Location at = static_cast<const osmium::Node&>(object).location();
            if (at.valid()) extract.box.extend(at);
        }
    }
    if (!extract.box.valid()) throw std::runtime_error("the extract has no nodes");
    findAnchors(extract);
    return extract;
}

class Tiler {
public:
    Tiler(const Extract& extract, int grid) : extract_(extract), grid_(grid) {
        width_ = extract.box.top_right().lon() - extract.box.bottom_left().lon() + kGapDegrees;
        height_ = extract.box.top_right().lat() - extract.box.bottom_left().lat() + kGapDegrees;
        stride_ = extract.maxId + 1;
    }

    // What a user needs to place route ends in the copies.
    void describe() const {
        std::printf("osmtile: %d x %d copies, each %.4f degrees east and %.4f north of the last\n", grid_, grid_,
                    width_, height_);
    }

    void write(osmium::io::Writer& writer, bool motorway) {
        for (int copy = 0; copy < grid_ * grid_; ++copy) writer(copyOf<osmium::Node>(copy));
        for (int copy = 0; copy < grid_ * grid_; ++copy) writer(copyOf<osmium::Way>(copy));
        writer(joins(motorway));
        for (int copy = 0; copy < grid_ * grid_; ++copy) writer(copyOf<osmium::Relation>(copy));
    }

private:
    osmium::object_id_type id(osmium::object_id_type original, int copy) const { return original + stride_ * copy; }

    osmium::Location shifted(osmium::Location at, int copy) const {
        return osmium::Location(at.lon() + width_ * (copy % grid_), at.lat() + height_ * (copy / grid_));
    }

    template <typename T>
    osmium::memory::Buffer copyOf(int copy) const {
        osmium::memory::Buffer out{1024 * 1024, osmium::memory::Buffer::auto_grow::yes};
        for (const T& object : extract_.buffer.select<T>()) {
            T& added = out.add_item(object);
            out.commit();
            renumber(added, copy);
        }
        return out;
    }

    void renumber(osmium::Node& node, int copy) const {
        node.set_id(id(node.id(), copy));
        if (node.location().valid()) node.set_location(shifted(node.location(), copy));
    }
    void renumber(osmium::Way& way, int copy) const {
        way.set_id(id(way.id(), copy));
        for (osmium::NodeRef& ref : way.nodes()) ref = osmium::NodeRef(id(ref.ref(), copy));
    }
    void renumber(osmium::Relation& relation, int copy) const {
        relation.set_id(id(relation.id(), copy));
        for (osmium::RelationMember& member : relation.members()) member.set_ref(id(member.ref(), copy));
    }

    // One road from each copy to its east and north neighbour.
    osmium::memory::Buffer joins(bool motorway) const {
        osmium::memory::Buffer out{64 * 1024, osmium::memory::Buffer::auto_grow::yes};
        const Anchors& a = extract_.anchors;
        osmium::object_id_type next = stride_ * grid_ * grid_;
        for (int copy = 0; copy < grid_ * grid_; ++copy) {
            if (copy % grid_ + 1 < grid_) addJoin(out, ++next, id(a.east, copy), id(a.west, copy + 1), motorway);
            if (copy / grid_ + 1 < grid_) addJoin(out, ++next, id(a.north, copy), id(a.south, copy + grid_), motorway);
        }
        return out;
    }

    static void addJoin(osmium::memory::Buffer& out, osmium::object_id_type wayId, osmium::object_id_type from,
                        osmium::object_id_type to, bool motorway) {
        {
            osmium::builder::WayBuilder builder(out);
            builder.set_id(wayId).set_version(1).set_timestamp(osmium::Timestamp("2013-08-03T00:00:00Z"));
            builder.set_user("osmtile");
            {
                osmium::builder::WayNodeListBuilder nodes(builder);
                nodes.add_node_ref(from);
                nodes.add_node_ref(to);
            }
            osmium::builder::TagListBuilder tags(builder);
            tags.add_tag("highway", motorway ? "motorway" : "primary");
            tags.add_tag("name", motorway ? "Tile Motorway" : "Tile Road");
        }
        out.commit();
    }

    const Extract& extract_;
    int grid_;
    double width_ = 0, height_ = 0;
    osmium::object_id_type stride_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    using namespace korvel::tools;
    if (asksForHelp(argc, argv)) return printUsage(kUsage);
    const std::string unknown = unknownOption(argc, argv, {{"--motorway"}});
    if (!unknown.empty()) return usageError("osmtile", unknown, kUsage);
    bool motorway = false;
    std::string positional[3];
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--motorway")
            motorway = true;
        else if (count < 3)
            positional[count++] = argv[i];
        else
            return usageError("osmtile", std::string("too many arguments: ") + argv[i], kUsage);
    }
    if (count != 3) return usageError("osmtile", "IN, OUT and G are needed", kUsage);
    char* end = nullptr;
    const long grid = std::strtol(positional[2].c_str(), &end, 10);
    if (*end != '\0' || grid < 1 || grid > kMaxGrid)
        return usageError("osmtile", "G must be a whole number from 1 to 64: " + positional[2], kUsage);
    try {
        const Extract extract = readExtract(positional[0]);
        osmium::io::Header header;
        header.set("generator", "osmtile");
        // The output is complete or absent: written under a temporary name
        // and renamed once closed.
        const std::string partial = positional[1] + ".partial";
        {
            osmium::io::Writer writer(osmium::io::File(partial, "pbf"), header, osmium::io::overwrite::allow,
                                      osmium::io::fsync::yes);
            Tiler tiler(extract, static_cast<int>(grid));
            tiler.write(writer, motorway);
            writer.close();
            tiler.describe();
        }
        if (std::rename(partial.c_str(), positional[1].c_str()) != 0) {
            std::remove(partial.c_str());
            std::fprintf(stderr, "osmtile: cannot write %s\n", positional[1].c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "osmtile: %s\n", e.what());
        return 1;
    }
    return 0;
}
