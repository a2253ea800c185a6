#include "UishotViews.h"

#include "navigation/positioning/GpsFix.h"
#include "navigation/positioning/NmeaReceiver.h"
#include "screens/map/GpsViewDialog.h"
#include "screens/map/LaneAssistantPanel.h"

#include <fstream>
#include <map>
#include <sstream>

namespace korvel::uishot {

namespace {

class GpsSample : public SampleView {
public:
    UIDialog* take() override { return showGpsViewDialog(fix); }
    GpsFix fix;
};

// A dialog holding the panel over the lower part of the screen.
class LanesDialog : public UIDialog {
public:
    explicit LanesDialog(LaneInfo& info) : info_(info) {
        setFlag(kFlagOpaque, true);
        backgroundColour = 0xFF30343A;
        addChild(&panel_);
    }
    const char* getClassName() const override { return "LanesDialog"; }
    void layout(const Rect& r, RasterCanvas& canvas) override {
        UIDialog::layout(r, canvas);
        const int height = r.bottom - r.top + 1;
        panel_.setBounds(r.left, r.top, r.right, r.bottom);
        panel_.setLayoutBoxes({r.left + 8, r.top + 8, r.right - 8, r.top + height / 2},
                              {r.left + 8, r.top + height * 3 / 4, r.right - 8, r.bottom - 8});
        panel_.setBackgroundGradient(0xFF5A6270, 0xFF20242A);
        panel_.setLaneInfo(&info_);
    }

private:
    LaneInfo& info_;
    LaneAssistantPanel panel_;
};

class LanesSample : public SampleView {
public:
    LanesSample() {
        names_ = {{1, "A 13"}, {2, "Feldkirch"}, {3, "12"}, {4, "Vaduz"}, {5, "Schaan"}, {6, "28"}};
        sets_.push_back(set({2, 2}, true, list(shield(1), text(0, 2, 1), exitSign(3))));
        sets_.push_back(set({1, 1, 12}, false, list(shield(6), text(2, 4, 3), text(4, 5, 0))));
        info_.sets = &sets_;
        info_.nameOf = [this](uint32_t id) { return names_.count(id) ? names_.at(id) : std::string(); };
    }
    UIDialog* take() override { return new LanesDialog(info_); }

private:
    static std::unique_ptr<LaneSignRecord> shield(uint32_t id) {
        auto r = std::make_unique<LaneSignRecord>(LaneSignRecord::unpack(kSignShield << 2));
        r->listFlags = 1;
        r->lists[0] = {id};
        return r;
    }
    static std::unique_ptr<LaneSignRecord> text(uint8_t kind, uint32_t id, uint8_t compass) {
        auto r = std::make_unique<LaneSignRecord>(LaneSignRecord::unpack(uint32_t{kind} << 2));
        r->lists[4] = {id};
        r->compass = compass;
        return r;
    }
    template <typename... Records>
    static std::vector<std::unique_ptr<LaneSignRecord>> list(Records... records) {
        std::vector<std::unique_ptr<LaneSignRecord>> out;
        (out.push_back(std::move(records)), ...);
        return out;
    }
    static std::unique_ptr<LaneSignRecord> exitSign(uint32_t id) { return text(kSignExit, id, 0); }
    static std::unique_ptr<LaneSetRecord> set(std::vector<uint8_t> arrows, bool used,
                                              std::vector<std::unique_ptr<LaneSignRecord>> records) {
        auto s = std::make_unique<LaneSetRecord>();
        s->arrows = std::move(arrows);
        s->usedByRoute = s->highlighted = used;
        for (auto& r : records) {
            s->shieldRecords += r->type == kSignTypeShield;
            s->textRecords += r->type == kSignTypeText;
            s->records.push_back(std::move(r));
        }
        return s;
    }
    std::map<uint32_t, std::string> names_;
    LaneSetRecords sets_;
    LaneInfo info_;
};

}  // namespace

std::unique_ptr<SampleView> gpsView(const std::string& logPath) {
    std::ifstream in(logPath);
    if (!in) return nullptr;
    std::stringstream log;
    log << in.rdbuf();
    auto sample = std::make_unique<GpsSample>();
    sample->fix.filterOn = false;
    NmeaReceiver receiver(&sample->fix);
    receiver.feed(log.str());
    return sample;
}

std::unique_ptr<SampleView> lanesView() {
    return std::make_unique<LanesSample>();
}

}  // namespace korvel::uishot
