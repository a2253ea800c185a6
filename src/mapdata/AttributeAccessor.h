// Storing decoded road attributes into a link record, packed the way the
// map's attribute set expects. The road graph reader fills links through it.
#pragma once

#include <cstdint>
#include <memory>

#include "mapdata/LinkRecord.h"
#include "mapdata/RoadAttributes.h"

namespace korvel {

// The base class stores as set A does; B and C override what they pack
// differently. Stores that need an extension create it; when that fails the
// store is dropped.
class AttributeAccessor {
public:
    explicit AttributeAccessor(const RoadAttributes* attributes) : attributes_(attributes) {}
    virtual ~AttributeAccessor() = default;

    const RoadAttributes* attributes() const { return attributes_; }

    void setClassCode(LinkRecord& r, uint32_t v) const { setBits(r, 0, 0, 3, v); }
    void setSubclassCode(LinkRecord& r, uint32_t v) const { setBits(r, 0, 3, 3, v); }
    virtual void setSideCode(LinkRecord& r, uint32_t v) const { setBits(r, 0, 6, 2, v); }
    virtual void setLinkKind(LinkRecord& r, uint32_t v) const;
    void setRoadType(LinkRecord& r, uint32_t v) const { setBits(r, 2, 0, 7, v); }
    void setRoutingValue(LinkRecord& r, uint32_t v) const { r.setByte(1, static_cast<uint8_t>(v)); }
    void setRoadFlag(LinkRecord& r, uint32_t v) const { setBits(r, 2, 7, 1, v == 1); }
    void setPairCode(LinkRecord& r, uint32_t v) const { setBits(r, 3, 0, 2, v); }
    virtual void setValueCount(LinkRecord& r, uint32_t v) const { setBits(r, 3, 2, 4, v); }
    // Value i of the extension; ignored when there is no such value.
    void setValue(LinkRecord& r, uint32_t v, uint32_t i) const;
    virtual void setSpeedLimitIndex(LinkRecord& r, uint32_t v) const { setBits(r, 4, 0, 5, v); }
    virtual void setAuxCode(LinkRecord& r, uint32_t v) const { setBits(r, 3, 6, 2, v <= 3 ? v : 0); }
    virtual void setBitB(LinkRecord& r, uint32_t v) const { setBits(r, 4, 5, 1, v == 1); }
    virtual void setFlags(LinkRecord&, uint32_t) const {}
    virtual void setBitC(LinkRecord&, uint32_t) const {}
    // Creates the extension with n zero values (nothing for n = 0).
    void createValues(LinkRecord& r, uint32_t n) const;
    void copy(LinkRecord& to, const LinkRecord& from) const { to.assign(from); }
    void setKindBase(LinkRecord& r, uint32_t v) const;
    void setByteA(LinkRecord& r, uint32_t v) const;
    // 1 creates the extension when missing; anything else frees it.
    virtual void setExtension(LinkRecord& r, uint32_t flag) const;
    void setExtA(LinkRecord& r, uint32_t v) const;
    void setExtB(LinkRecord& r, uint32_t v) const;
    void setByteB(LinkRecord& r, uint32_t v) const;
    virtual uint32_t layoutValue() const { return 12; }

protected:
    // Replaces `width` bits from bit `shift` of attribute byte `index`.
    static void setBits(LinkRecord& r, int index, int shift, int width, uint32_t v);

private:
    const RoadAttributes* attributes_;
};

class AttributeAccessorA : public AttributeAccessor {
public:
    using AttributeAccessor::AttributeAccessor;
};

class AttributeAccessorB : public AttributeAccessor {
public:
    using AttributeAccessor::AttributeAccessor;
    void setSideCode(LinkRecord&, uint32_t) const override {}
    void setLinkKind(LinkRecord& r, uint32_t v) const override;
    void setBitB(LinkRecord& r, uint32_t v) const override { setBits(r, 0, 6, 1, v == 1); }
    void setFlags(LinkRecord& r, uint32_t v) const override;
    void setBitC(LinkRecord& r, uint32_t v) const override { setBits(r, 0, 7, 1, v == 1); }
};

class AttributeAccessorC : public AttributeAccessor {
public:
    using AttributeAccessor::AttributeAccessor;
    void setSideCode(LinkRecord&, uint32_t) const override {}
    void setLinkKind(LinkRecord& r, uint32_t v) const override;
    void setValueCount(LinkRecord&, uint32_t) const override {}
    void setSpeedLimitIndex(LinkRecord& r, uint32_t v) const override { setBits(r, 3, 2, 5, v); }
    void setAuxCode(LinkRecord& r, uint32_t v) const override;
    void setBitB(LinkRecord& r, uint32_t v) const override { setBits(r, 0, 6, 1, v == 1); }
    void setFlags(LinkRecord& r, uint32_t v) const override;
    void setExtension(LinkRecord& r, uint32_t flag) const override;
    uint32_t layoutValue() const override { return 11; }
};

// The attribute reader and writer of one map, chosen by its format version.
struct RoadAttributeCodec {
    std::unique_ptr<RoadAttributes> attributes;
    std::unique_ptr<AttributeAccessor> accessor;

    static RoadAttributeCodec forSet(RoadAttributeSet set);
    static RoadAttributeCodec forVersion(uint16_t major, uint16_t minor) {
        return forSet(roadAttributeSetForVersion(major, minor));
    }
};

}  // namespace korvel
