/*
 * Plays a text script against the screen through a ScreenDriver. The lines are loaded first; step
 * then runs those that are due and must be called again for as long as it returns no value, while
 * a returned 0 or 1 ends the script as passed or failed. A line never blocks: it sets resumeAt_
 * and leaves the rest to later steps. resumeAt_ has two meanings, the end of a plain pause, or the
 * time limit of a condition when awaited_ names one. What the program itself can do, such as
 * feeding positions or counting frames, comes in as function members, and most commands that need
 * one fail with a reason when it is not set.
 */
#include "main/ScriptRunner.h"

#include "navigation/positioning/NmeaFilePlayer.h"

#include <algorithm>
#include <charconv>
#include <csignal>
#include <fstream>

namespace korvel {

namespace {

// The whole text must be the number: for "12x" from_chars stops at the x, so ptr is not the end
// and the result is false. Empty text, a leading space or plus sign, and a number too large for
// int fail too; a minus sign is accepted, so callers check the range themselves.
bool toNumber(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    auto [ptr, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && ptr == end;
}

// The numbers of a command's words after the first; false unless there are
// exactly `count` and each is a whole number.
bool numbers(const std::vector<std::string>& words, size_t count, std::vector<int>& out) {
    // The command's own word is counted in words, hence the one more: "tap 10 20" has three words
    // for a count of 2.
    if (words.size() != count + 1) {
        return false;
    }
    // On a false return `out` may be partly filled, so callers read it only after a true one.
    out.assign(count, 0);
    for (size_t i = 0; i < count; ++i) {
        if (!toNumber(words[i + 1], out[i])) {
            return false;
        }
    }
    return true;
}

// The top screen lists at least one row (a search has delivered).
bool showsRows(ScreenDriver& driver) {
    for (const std::string& line : driver.print()) {
        // The space after "row" belongs to the test: it matches the print's row lines and not a
        // longer word that begins the same way.
        if (line.rfind("row ", 0) == 0) return true;
    }
    return false;
}

// What the top screen shows, for a failure: it tells which screen stood in
// the way.
std::string shownScreen(ScreenDriver& driver) {
    std::string shown;
    for (const std::string& printed : driver.print()) {
        shown += "; " + printed;
    }
    return shown;
}

// The printed starts of the fields of `wait-field NAME ["TEXT"] [+ NAME
// ["TEXT"]]... MS`: "field NAME " or "field NAME \"TEXT"; false when a part
// between the words "+" has no name or more than a name and a text.
bool fieldPrefixes(const std::vector<std::string>& words, std::vector<std::string>& prefixes) {
    // The last word, the time limit, closes the last part just as a "+" closes the ones before it.
    // So `wait-field speed + limit "50" 3000` gives `field speed ` and `field limit "50`. The
    // space after the name keeps it from matching a longer name, and the quote left open makes the
    // text match as a start.
    std::vector<std::string> part;
    for (size_t i = 1; i < words.size(); ++i) {
        const bool last = i + 1 == words.size();
        if (!last && words[i] != "+") {
            part.push_back(words[i]);
            continue;
        }
        // An empty part comes from two "+" in a row or one at either end. Prefixes of earlier
        // parts may already be in the list then, so it is of use only after a true return.
        if (part.empty() || part.size() > 2) return false;
        prefixes.push_back("field " + part[0] + " " + (part.size() == 2 ? "\"" + part[1] : ""));
        part.clear();
    }
    return !prefixes.empty();
}

}  // namespace

// Splits at blanks, with quotes around a word that holds blanks or is empty. A quote opens a
// quoted word only at the word's start; inside a plain word it is an ordinary character. The
// carriage return counts as a blank so that lines ending in CR LF leave none on their last word.
// On false, `words` holds those before the unclosed quote.
bool splitScriptLine(const std::string& line, std::vector<std::string>& words) {
    words.clear();
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        std::string word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\' && i < line.size()) {
                    word += line[i++];
                } else {
                    word += c;
                }
            }
            if (!closed) {
                return false;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
                word += line[i++];
            }
        }
        words.push_back(std::move(word));
    }
    return true;
}

// Blank and comment lines are kept as well, because the position in lines_ is the line number that
// failures report. The lines are added to those already there.
bool ScriptRunner::load(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        lines_.push_back(line);
    }
    return true;
}

// The time until step has something to do, never negative. While a condition is awaited it is cut
// to 100 ms: with 3 s left it gives 100, with 40 ms left 40, and past the limit 0. The inner max
// keeps the upper bound of the clamp from falling below its lower one, which std::clamp does not
// allow.
std::chrono::milliseconds ScriptRunner::pause() const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(resumeAt_ - Clock::now());
    // A wait for a condition looks again every tenth of a second.
    const auto most = !awaited_.empty() ? std::chrono::milliseconds(100) : left;
    return std::clamp(left, std::chrono::milliseconds(0), std::max(most, std::chrono::milliseconds(0)));
}

std::optional<int> ScriptRunner::fail(const std::string& reason, std::FILE* out) {
    std::fprintf(out, "script: line %zu: %s\n", next_, reason.c_str());
    std::fflush(out);
    return 1;
}

// No value means that the program's end is in order: the lines have all been taken and no
// condition is pending, except the one of `wait-end`, which waits for just this.
std::optional<int> ScriptRunner::programEnded(std::FILE* out) {
    if (next_ >= lines_.size() && (awaited_.empty() || awaited_ == "end")) {
        return std::nullopt;
    }
    return fail("the program ended before its script", out);
}

// Looks at the awaited condition once. No value is returned both when it is met and when it is
// still open; the caller tells them apart by awaited_, which is empty once the wait is over.
std::optional<int> ScriptRunner::awaitCondition(ScreenDriver& driver, std::FILE* out) {
    const auto check = conditions_.find(awaited_);
    // A name without an entry in conditions_ counts as not met and so runs into its time limit.
    // Dialogs and rows have no entry, as they are read from the driver here.
    bool met = check != conditions_.end() && check->second();
    if (awaited_.starts_with(kDialogPrefix)) {
        met = driver.topDialogName() == awaited_.substr(kDialogPrefix.size());
    } else if (awaited_ == "rows") {
        met = showsRows(driver);
    }
    // Being met is tested before the time limit, so a wait of 0 ms passes when the condition
    // already holds.
    if (met) {
        awaited_.clear();
        // resumeAt_ still holds the time limit; without this the next line would wait for the rest
        // of it.
        resumeAt_ = Clock::now();
    } else if (Clock::now() >= resumeAt_) {
        std::string what = awaited_ == "fix"    ? "position fix"
                           : awaited_ == "demo" ? "end of the demo"
                           : awaited_ == "end"  ? "end of the program"
                                                : awaited_;
        // The message adds how far things got, for example "no 3 prompts and silence (2 said) in
        // time". It is put together before awaited_ is cleared, since it reads from it.
        if (awaited_.ends_with(" prompts")) {
            what += " and silence (" + std::to_string(promptCounter_()) + " said)";
        } else if (awaited_.starts_with(kDialogPrefix)) {
            what += " (" + driver.topDialogName() + " on top)";
        }
        awaited_.clear();
        return fail("no " + what + " in time" + shownScreen(driver), out);
    }
    return std::nullopt;
}

// Runs lines until one sets resumeAt_ ahead, one ends the script, or the script stays. Lines that
// need no time therefore run one after another within a single call.
std::optional<int> ScriptRunner::step(ScreenDriver& driver, std::FILE* out) {
    if (!awaited_.empty()) {
        // Goes on to the lines below only when the wait has just been met; a failure or a wait
        // still open returns here.
        if (std::optional<int> end = awaitCondition(driver, out); end || !awaited_.empty()) return end;
    }
    while (!stayed_ && Clock::now() >= resumeAt_) {
        // A drag under way comes before the next line, so no line runs between its press and its
        // release.
        if (drag_) {
            moveDrag(driver);
            continue;
        }
        // The idle span of `expect-idle` has passed, and the frame count must be what it was at
        // its start. Testing before the next line is taken keeps next_ on the `expect-idle` line
        // for the failure, and it also covers a script that ends with that line.
        if (idleFrom_) {
            const uint64_t presented = frameCounter_() - *idleFrom_;
            idleFrom_.reset();
            if (presented != 0) {
                return fail(std::to_string(presented) + " frames presented while idle", out);
            }
        }
        if (next_ >= lines_.size()) {
            return 0;
        }
        const std::string& line = lines_[next_++];
        if (std::optional<int> end = runLine(driver, line, out); end) {
            return end;
        }
    }
    return std::nullopt;
}

void ScriptRunner::moveDrag(ScreenDriver& driver) {
    Drag& drag = *drag_;
    ++drag.moves;
    // Each point is reckoned from the start of the drag, not from the last point, so rounding does
    // not add up and the last move lands exactly on the target. Multiplying before dividing keeps
    // the fraction: from 100 to 200, half of the moves gives 150.
    const int x = drag.fromX + (drag.toX - drag.fromX) * drag.moves / kDragMoves;
    const int y = drag.fromY + (drag.toY - drag.fromY) * drag.moves / kDragMoves;
    driver.move(x, y);
    if (drag.moves < kDragMoves) {
        resumeAt_ = Clock::now() + kDragMoveTime;
        return;
    }
    // resumeAt_ is left as it is, so the next script line follows the release without a pause. The
    // reset comes last because `drag` refers into drag_.
    driver.release(x, y);
    drag_.reset();
}

// Runs one line; no value means go on. The tests below cover a command's arguments along with its
// name, so a known command with wrong arguments matches none of them and ends at the "cannot read"
// failure. Waits look at their condition at once, so one that already holds costs no time.
std::optional<int> ScriptRunner::runLine(ScreenDriver& driver, const std::string& line, std::FILE* out) {
    std::vector<std::string> words;
    if (!splitScriptLine(line, words)) {
        return fail("unterminated quote", out);
    }
    // The line has been split by now, so a quoted word in a comment must be closed too. A first
    // word of "" is no comment: index 0 of an empty std::string is its terminating zero.
    if (words.empty() || words[0][0] == '#') {
        return std::nullopt;
    }
    const std::string& name = words[0];
    std::vector<int> n;
    int waitMs = 0;
    // awaited_ stays empty, which makes this a plain pause and not a time limit.
    if (name == "wait" && numbers(words, 1, n) && n[0] >= 0) {
        resumeAt_ = Clock::now() + std::chrono::milliseconds(n[0]);
    } else if ((name == "wait-fix" || name == "wait-route" || name == "wait-rows" || name == "wait-demo" ||
                name == "wait-follow" || name == "wait-away" || name == "wait-frame" || name == "wait-arrival" ||
                name == "wait-list" || name == "wait-routing" || name == "wait-front" || name == "wait-end" ||
                name == "wait-settled" || name == "wait-search" || name == "wait-answered" || name == "wait-heard" ||
                name == "wait-landmarks" || name == "wait-traffic") &&
               numbers(words, 1, n) && n[0] >= 0) {
        resumeAt_ = Clock::now() + std::chrono::milliseconds(n[0]);
        // Dropping "wait-" leaves the key of the condition: `wait-route` looks up "route" in
        // conditions_.
        awaited_ = name.substr(5);
        return awaitCondition(driver, out);
    } else if (name == "wait-row" && (words.size() == 3 || words.size() == 4) && toNumber(words.back(), waitMs) &&
               waitMs >= 0) {
        // A row that a service fills in, with the start of its second line
        // when given.
        const std::string text = words[1];
        const std::string second = words.size() == 4 ? words[2] : std::string();
        resumeAt_ = Clock::now() + std::chrono::milliseconds(waitMs);
        // awaited_ is both the key in conditions_ and the wording of the failure, as in `no row
        // "Home" in time`. Repeating the same wait replaces its entry.
        awaited_ = "row \"" + text + "\"" + (second.empty() ? "" : " \"" + second + "\"");
        // The texts are copied because `words` is gone when a later step asks again. The driver is
        // held by reference and must outlive the wait.
        conditions_[awaited_] = [&driver, text, second] { return driver.hasRow(text, second); };
        return awaitCondition(driver, out);
    } else if (std::vector<std::string> prefixes; name == "wait-field" && words.size() >= 3 &&
                                                  toNumber(words.back(), waitMs) && waitMs >= 0 &&
                                                  fieldPrefixes(words, prefixes)) {
        // Fields that the top dialog prints only while it shows, each with
        // the start of its text when given, all in one print: a moving car
        // shows some of them together only for a moment.
        resumeAt_ = Clock::now() + std::chrono::milliseconds(waitMs);
        awaited_.clear();
        for (const std::string& prefix : prefixes) awaited_ += (awaited_.empty() ? "" : " and ") + prefix;
        conditions_[awaited_] = [&driver, prefixes] {
            const std::vector<std::string> printed = driver.print();
            return std::all_of(prefixes.begin(), prefixes.end(), [&printed](const std::string& prefix) {
                return std::any_of(printed.begin(), printed.end(),
                                   [&prefix](const std::string& line) { return line.starts_with(prefix); });
            });
        };
        return awaitCondition(driver, out);
    } else if (name == "wait-stored" && words.size() == 4 && toNumber(words[3], waitMs) && waitMs >= 0) {
        // The user database answers the query so: a write the program
        // makes after a worker is done (a recent destination) has landed.
        if (!storedAnswer_) {
            return fail("the program has no user database", out);
        }
        const std::string query = words[1];
        const std::string expected = words[2];
        resumeAt_ = Clock::now() + std::chrono::milliseconds(waitMs);
        awaited_ = "\"" + expected + "\" from " + query;
        // The answer must equal the expected text in full, unlike the waits for rows and fields,
        // which compare starts.
        conditions_[awaited_] = [this, query, expected] { return storedAnswer_(query) == expected; };
        return awaitCondition(driver, out);
    } else if (name == "wait-drive" && numbers(words, 2, n) && n[0] >= 0 && n[1] >= 0 && driveClock_) {
        // A moment of the drive, however long the machine takes to get there.
        const auto seconds = uint32_t(n[0]);
        resumeAt_ = Clock::now() + std::chrono::milliseconds(n[1]);
        awaited_ = std::to_string(seconds) + " s of the drive";
        // The moment may have been passed already: `wait-drive 120 60000` is met at 120 s of the
        // drive or later, and gives up after 60 s of real time.
        conditions_[awaited_] = [this, seconds] { return driveClock_() >= seconds; };
        return awaitCondition(driver, out);
    } else if (name == "drive" && words.size() == 3 && words[1] == "hold" && toNumber(words[2], waitMs) &&
               waitMs >= 0) {
        // The drive stops at that moment, however long the machine takes
        // to get there.
        std::string reason = "no recording is fed";
        // waitMs serves here as the moment of the drive, not as a time limit. The preset reason is
        // what the failure says when no function is set; the commands below that call one do the
        // same.
        if (!driveStopper_ || !driveStopper_(uint32_t(waitMs), reason)) {
            return fail(reason, out);
        }
    } else if (name == "wait-prompts" && numbers(words, 2, n) && n[0] >= 0 && n[1] >= 0) {
        // The voice has said the prompts and is done with the last.
        if (!promptCounter_ || conditions_.count("silent") == 0) {
            return fail("the program counts no prompts", out);
        }
        const auto count = uint64_t(n[0]);
        resumeAt_ = Clock::now() + std::chrono::milliseconds(n[1]);
        awaited_ = words[1] + " prompts";
        // The count is the counter's total, not prompts from now on: with 2 already said,
        // `wait-prompts 3 5000` needs one more.
        conditions_[awaited_] = [this, count] { return promptCounter_() >= count && conditions_.at("silent")(); };
        return awaitCondition(driver, out);
    } else if (name == "wait-dialog" && words.size() == 3 && toNumber(words[2], waitMs) && waitMs >= 0) {
        resumeAt_ = Clock::now() + std::chrono::milliseconds(waitMs);
        // Needs no entry in conditions_: awaitCondition knows the prefix and compares the rest
        // with the top dialog's name.
        awaited_ = std::string(kDialogPrefix) + words[1];
        return awaitCondition(driver, out);
    } else if (name == "tap" && numbers(words, 2, n)) {
        driver.tap(n[0], n[1]);
    } else if (name == "drag" && numbers(words, 4, n)) {
        // Only the press happens here. moveDrag makes the moves and the release from later turns
        // of step's loop, the first once kDragMoveTime has passed.
        driver.press(n[0], n[1]);
        drag_ = Drag{n[0], n[1], n[2], n[3]};
        resumeAt_ = Clock::now() + kDragMoveTime;
    } else if (name == "key" && words.size() == 2) {
        if (!driver.key(words[1])) {
            return fail("no key named " + words[1], out);
        }
    } else if (name == "type" && words.size() == 2) {
        driver.type(words[1]);
    } else if (name == "command" && numbers(words, 1, n)) {
        if (!driver.command(n[0])) {
            return fail("no dialog to take command " + words[1], out);
        }
    } else if (name == "row" && words.size() == 2) {
        if (!driver.row(words[1])) {
            return fail("no visible row starts with \"" + words[1] + "\"", out);
        }
    } else if (name == "expect-title" && words.size() == 2) {
        if (driver.topDialogTitle() != words[1]) {
            return fail("expected title \"" + words[1] + "\", found \"" + driver.topDialogTitle() + "\"", out);
        }
    } else if (name == "expect-dialog" && words.size() == 2) {
        if (driver.topDialogName() != words[1]) {
            return fail("expected dialog " + words[1] + ", found " + driver.topDialogName() + shownScreen(driver), out);
        }
    } else if (name == "expect-keyboard" && words.size() == 2) {
        if (driver.keyboardLayout() != words[1]) {
            return fail("expected the keyboard " + words[1] + ", found " + driver.keyboardLayout(), out);
        }
    } else if (name == "print-dialog" && words.size() == 1) {
        for (const std::string& printed : driver.print()) {
            std::fprintf(out, "%s\n", printed.c_str());
        }
        std::fflush(out);
    } else if (name == "shot" && words.size() == 2) {
        if (!driver.shot(words[1])) {
            return fail("cannot write " + words[1], out);
        }
    } else if (name == "pixel" && numbers(words, 2, n)) {
        const std::optional<uint16_t> value = driver.pixel(n[0], n[1]);
        if (!value) {
            return fail("no pixel " + words[1] + " " + words[2] + " on the screen", out);
        }
        // Four hex digits with leading zeros, so full red in RGB565 prints as f800 and black as
        // 0000.
        std::fprintf(out, "pixel %d %d %04x\n", n[0], n[1], unsigned(*value));
        std::fflush(out);
    } else if (name == "gps" && (words.size() == 2 || words.size() == 3)) {
        int speed = 1;
        // The speed is 1 when left out. The range is checked while the number is still signed, so
        // a negative one is refused before the cast to unsigned.
        if (words.size() == 3 && (!toNumber(words[2], speed) || speed < 1 || speed > int(NmeaFilePlayer::kMaxSpeed))) {
            return fail("a recording plays 1 to 50 times faster, not " + words[2], out);
        }
        std::string reason = "no GPS source can be fed";
        if (!gpsFeeder_ || !gpsFeeder_(words[1], uint32_t(speed), reason)) {
            return fail(reason, out);
        }
    } else if (name == "speak" && words.size() == 2) {
        std::string reason = "the program has no voice";
        if (!speaker_ || !speaker_(words[1], reason)) {
            return fail(reason, out);
        }
    } else if (name == "card" && words.size() == 2 && (words[1] == "away" || words[1] == "back")) {
        std::string reason = "the card cannot be moved";
        if (!cardMover_ || !cardMover_(words[1] == "away", reason)) {
            return fail(reason, out);
        }
    } else if (words.size() == 2 && (words[1] == "hold" || words[1] == "release") && holders_.count(name) != 0) {
        std::string reason = "the program cannot hold its " + name;
        if (!holders_.at(name)(words[1] == "hold", reason)) {
            return fail(reason, out);
        }
    } else if (name == "open" && words.size() == 2) {
        std::string reason = "the program opens no screens by name";
        if (!opener_ || !opener_(words[1], reason)) {
            return fail(reason, out);
        }
    } else if (name == "demo" && words.size() == 2) {
        std::string reason = "the program plays no demo";
        if (!demoStarter_ || !demoStarter_(words[1], reason)) {
            return fail(reason, out);
        }
    } else if (name == "walk" && numbers(words, words.size() - 1, n)) {
        for (const std::string& walked : driver.walk(storedState_, n, walkSettle_)) {
            std::fprintf(out, "%s\n", walked.c_str());
        }
        std::fflush(out);
    } else if (name == "expect-idle" && numbers(words, 1, n) && n[0] >= 0) {
        if (!frameCounter_) {
            return fail("the program counts no frames", out);
        }
        // Only notes the count and sets the span; step compares the counts once the span is over.
        idleFrom_ = frameCounter_();
        resumeAt_ = Clock::now() + std::chrono::milliseconds(n[0]);
    } else if (name == "wait-frames" && numbers(words, 2, n) && n[0] > 0 && n[1] >= 0) {
        // The window is given new frames: a screen that goes on drawing
        // (the map beneath a question while the car moves).
        if (!frameCounter_) {
            return fail("the program counts no frames", out);
        }
        // Counted from now, unlike the prompts: at frame 1000, `wait-frames 20 5000` waits for
        // frame 1020.
        const uint64_t until = frameCounter_() + uint64_t(n[0]);
        resumeAt_ = Clock::now() + std::chrono::milliseconds(n[1]);
        awaited_ = std::to_string(n[0]) + " new frames";
        conditions_[awaited_] = [this, until] { return frameCounter_() >= until; };
        return awaitCondition(driver, out);
    } else if (name == "quit" && words.size() == 1) {
        return 0;
    } else if (name == "kill" && words.size() == 1) {
        // The end of a kill -9: no shutdown, nothing written after this line.
        std::fflush(out);
        std::raise(SIGKILL);
    } else if (name == "stay" && words.size() == 1) {
        // Ends step's loop without ending the script: step then returns no value, and the lines
        // after this one are not run.
        stayed_ = true;
    } else {
        return fail("cannot read \"" + line + "\"", out);
    }
    return std::nullopt;
}

}  // namespace korvel
