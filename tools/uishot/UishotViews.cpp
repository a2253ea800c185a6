#include "UishotViews.h"

#include "navigation/positioning/GpsFix.h"
#include "navigation/positioning/NmeaReceiver.h"
#include "screens/map/GpsViewDialog.h"
#include "screens/map/LaneAssistantPanel.h"
#include "screens/map/LanePane.h"
#include "ui/DialogStack.h"
#include "ui/theme/UIScheme.h"

#include <algorithm>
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

// A sample junction of two lane sets: the route takes the left one (two
// left-turn lanes under a motorway shield, an exit number and a town),
// the other goes on (three lanes under a road number and two towns).
class SampleLanes {
public:
    SampleLanes() {
        names_ = {{1, "A 13"}, {2, "Feldkirch"}, {3, "12"}, {4, "Vaduz"}, {5, "Schaan"}, {6, "28"}};
        sets_.push_back(set({2, 2}, true, list(shield(1), text(0, 2, 1), exitSign(3))));
        sets_.push_back(set({1, 1, 12}, false, list(shield(6), text(2, 4, 3), text(4, 5, 0))));
        info.sets = &sets_;
        info.nameOf = [this](uint32_t id) { return names_.count(id) ? names_.at(id) : std::string(); };
    }
    SampleLanes(const SampleLanes&) = delete;
    SampleLanes& operator=(const SampleLanes&) = delete;

    LaneInfo info;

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
};

// The panel on the sample junction in both its forms, as the map screen
// shows them over the map: the detailed columns at the top, the simplified
// strip of the route's set below; between them the map screen's own lane
// pane with the lanes before a left turn (the two left lanes recommended,
// an exit lane on the right).
class LanesDialog : public UIDialog {
public:
    LanesDialog() {
        setFlag(kFlagOpaque, true);
        backgroundColour = 0xFF30343A;
        addChild(&detailed_);
        addChild(&simplified_);
        addChild(&pane_);
        using namespace LaneArrowBit;
        road_.maneuverArrows = Left;
        const std::pair<uint32_t, uint32_t> lanes[] = {{Left, 0}, {Left | Straight, 2}, {Straight, 1}, {0, 1}};
        for (const auto& [arrows, divider] : lanes) {
            LaneGuidance::LaneInfo lane;
            lane.arrows = arrows;
            lane.leftDivider = divider;
            lane.recommended = (arrows & Left) != 0;
            lane.laneType = arrows == 0 ? LaneGuidance::kExitLane : 0;
            road_.lanes.push_back(lane);
        }
    }
    const char* getClassName() const override { return "LanesDialog"; }
    void layout(const Rect& r, RasterCanvas& canvas) override {
        UIDialog::layout(r, canvas);
        const int height = r.bottom - r.top + 1;
        const Rect unset{0, -1, 0, -1};
        const Rect top{r.left + 8, r.top + 8, r.right - 8, r.top + height / 2};
        // The strip as flat as the program's, whose texts take 70 % of its height.
        const int stripHeight = std::min(height / 4, (r.right - r.left + 1) / 6);
        const Rect strip{r.left + 8, r.bottom + 1 - stripHeight, r.right - 8, r.bottom - 8};
        detailed_.setBounds(top.left, top.top, top.right, top.bottom);
        detailed_.setLayoutBoxes(top, unset);
        detailed_.setLaneInfo(&lanes_.info);
        simplified_.setBounds(strip.left, strip.top, strip.right, strip.bottom);
        simplified_.setLayoutBoxes(unset, strip);
        // A light strip under the signs' dark texts, as the sign colours ask.
        const UIScheme& scheme = UIScheme::current();
        simplified_.setBackgroundGradient(scheme.SignPostActiveBkgColor, scheme.SignPostInactiveBkgcolor);
        simplified_.setLaneInfo(&lanes_.info);
        simplified_.update(true);
        const int width = r.right - r.left + 1;
        pane_.setBounds(r.left + width / 4, r.top + height / 2 + 16, r.right - width / 4, top.bottom + height / 5);
        pane_.buildLaneImages(&road_);
    }

private:
    LaneGuidance road_;
    LanePane pane_;
    SampleLanes lanes_;
    LaneAssistantPanel detailed_;
    LaneAssistantPanel simplified_;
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

bool showLanesPage(DialogStack& stack, const std::string&, const std::string&) {
    stack.show(new LanesDialog);
    return true;
}

}  // namespace korvel::uishot
