// korvel-today [--size WxH] [--shot FILE.bmp]
// The launcher tile on this desktop: a window as wide as the screen size
// (default 480x640) and as high as the tile, with the five icons. A press
// selects, the release runs the icon's action; left and right move the
// selection, Return runs it. With --shot the tile is drawn once into a BMP
// file (the third icon selected) and the program ends. Exit 0 on success,
// 1 when the tile is not registered or enabled or SDL fails, 2 on a usage
// error (--help and -h print the usage and exit 0).
#include "common/ShellPlaces.h"
#include "platform/linux/RegistryStore.h"
#include "today/TodayItem.h"
#include "usage/ToolUsage.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

using namespace korvel::companions;

namespace {

constexpr const char* kUsage =
    "usage: korvel-today [--size WxH] [--shot FILE.bmp]\n"
    "The launcher tile with Korvel's five icons, shown once korvel-autorun has\n"
    "registered it; a tap or Return runs an icon's action in the program.\n"
    "  --size WxH       the screen the tile spans (default 480x640)\n"
    "  --shot FILE.bmp  draws the tile once into the file and ends\n"
    "  --help, -h       prints this text\n";

struct Options {
    int width = 480, height = 640;
    std::string shot;
};

// What is wrong with the arguments; empty when they are right.
std::string readOptions(int argc, char** argv, Options& options) {
    std::string wrong = korvel::tools::unknownOption(argc, argv, {{"--size", true}, {"--shot", true}});
    // Stops at the first complaint. A repeated option overwrites the earlier value, so the last
    // one counts.
    for (int i = 1; i < argc && wrong.empty(); ++i) {
        if (std::strcmp(argv[i], "--size") == 0) {
            // Catches anything behind the height: "480x640" converts two values and passes,
            // "480x640a" converts three and "480" only one, so both are refused. The limits are
            // compared only once both numbers were read, and 160 and 4096 themselves are allowed.
            char rest = 0;
            if (std::sscanf(argv[++i], "%dx%d%c", &options.width, &options.height, &rest) != 2 || options.width < 160 ||
                options.height < 160 || options.width > 4096 || options.height > 4096)
                wrong = "--size " + std::string(argv[i]) + ": must be WxH from 160x160 to 4096x4096";
        } else if (std::strcmp(argv[i], "--shot") == 0) {
            options.shot = argv[++i];
        } else {
            wrong = "unknown argument " + std::string(argv[i]);
        }
    }
    return wrong;
}

// Thickens a line by drawing copies of it shifted sideways and copies shifted up and down. Both
// are needed, since a horizontal line shifted sideways, or a vertical one shifted up and down,
// only covers itself. The halves are whole numbers: thickness 5 gives shifts -2 to 2, and so does
// 4, while 1 gives the bare line.
void line(SDL_Renderer* r, float x0, float y0, float x1, float y1, int thickness) {
    for (int d = -thickness / 2; d <= thickness / 2; ++d) {
        SDL_RenderDrawLineF(r, x0 + float(d), y0, x1 + float(d), y1);
        SDL_RenderDrawLineF(r, x0, y0 + float(d), x1, y1 + float(d));
    }
}

// The icons' pictures, drawn into the square at (x, y) of side s.
void drawIcon(SDL_Renderer* r, int icon, int x, int y, int s) {
    const float fx = float(x), fy = float(y), fs = float(s);
    // The pen grows with the icon but stays at least 2: side 64 gives 5, side 32 gives 2. The
    // shapes below are fractions of the side, so they scale with it too.
    const int pen = std::max(2, s / 12);
    SDL_SetRenderDrawColor(r, 255, 255, 255, 255);
    switch (icon) {
        case 0: {  // the program's logo: an arrow on an orange disc
            SDL_SetRenderDrawColor(r, 232, 120, 24, 255);
            SDL_FRect disc{fx + fs * 0.08f, fy + fs * 0.08f, fs * 0.84f, fs * 0.84f};
            SDL_RenderFillRectF(r, &disc);
            SDL_SetRenderDrawColor(r, 255, 255, 255, 255);
            line(r, fx + fs * 0.3f, fy + fs * 0.75f, fx + fs * 0.5f, fy + fs * 0.2f, pen);
            line(r, fx + fs * 0.5f, fy + fs * 0.2f, fx + fs * 0.7f, fy + fs * 0.75f, pen);
            line(r, fx + fs * 0.3f, fy + fs * 0.75f, fx + fs * 0.5f, fy + fs * 0.6f, pen);
            line(r, fx + fs * 0.5f, fy + fs * 0.6f, fx + fs * 0.7f, fy + fs * 0.75f, pen);
            break;
        }
        case 1:  // a house
            line(r, fx + fs * 0.15f, fy + fs * 0.5f, fx + fs * 0.5f, fy + fs * 0.15f, pen);
            line(r, fx + fs * 0.5f, fy + fs * 0.15f, fx + fs * 0.85f, fy + fs * 0.5f, pen);
            line(r, fx + fs * 0.25f, fy + fs * 0.45f, fx + fs * 0.25f, fy + fs * 0.85f, pen);
            line(r, fx + fs * 0.75f, fy + fs * 0.45f, fx + fs * 0.75f, fy + fs * 0.85f, pen);
            line(r, fx + fs * 0.25f, fy + fs * 0.85f, fx + fs * 0.75f, fy + fs * 0.85f, pen);
            break;
        case 2: {  // a star
            SDL_SetRenderDrawColor(r, 255, 214, 64, 255);
            float px[5], py[5];
            for (int k = 0; k < 5; ++k) {
                // The first point lies straight up, as y grows downwards, and the others follow in
                // steps of 72 degrees. The centre sits at 0.53 because the star reaches 0.4 above
                // it but only about 0.32 below, which leaves nearly equal space at top and bottom.
                const double a = -M_PI / 2 + k * 2 * M_PI / 5;
                px[k] = fx + fs * (0.5f + 0.4f * float(std::cos(a)));
                py[k] = fy + fs * (0.53f + 0.4f * float(std::sin(a)));
            }
            // Joining each point to the next but one draws the star in the order 0, 2, 4, 1, 3 and
            // back to 0; joining direct neighbours would give a pentagon.
            for (int k = 0; k < 5; ++k) line(r, px[k], py[k], px[(k + 2) % 5], py[(k + 2) % 5], pen);
            break;
        }
        case 3:  // a U-turn arrow
            line(r, fx + fs * 0.3f, fy + fs * 0.85f, fx + fs * 0.3f, fy + fs * 0.35f, pen);
            line(r, fx + fs * 0.3f, fy + fs * 0.35f, fx + fs * 0.7f, fy + fs * 0.35f, pen);
            line(r, fx + fs * 0.7f, fy + fs * 0.35f, fx + fs * 0.7f, fy + fs * 0.7f, pen);
            line(r, fx + fs * 0.55f, fy + fs * 0.55f, fx + fs * 0.7f, fy + fs * 0.75f, pen);
            line(r, fx + fs * 0.85f, fy + fs * 0.55f, fx + fs * 0.7f, fy + fs * 0.75f, pen);
            break;
        default: {  // a compass: a ring and a red north needle
            // The ring is 64 short chords, each starting at the angle where the one before ended;
            // the last ends at a full turn and closes it. Half the pen keeps the ring thinner than
            // the needle.
            for (int k = 0; k < 64; ++k) {
                const double a0 = k * 2 * M_PI / 64, a1 = (k + 1) * 2 * M_PI / 64;
                line(r, fx + fs * (0.5f + 0.4f * float(std::cos(a0))), fy + fs * (0.5f + 0.4f * float(std::sin(a0))),
                     fx + fs * (0.5f + 0.4f * float(std::cos(a1))), fy + fs * (0.5f + 0.4f * float(std::sin(a1))),
                     pen / 2);
            }
            SDL_SetRenderDrawColor(r, 220, 40, 40, 255);
            line(r, fx + fs * 0.5f, fy + fs * 0.2f, fx + fs * 0.5f, fy + fs * 0.5f, pen);
            SDL_SetRenderDrawColor(r, 255, 255, 255, 255);
            line(r, fx + fs * 0.5f, fy + fs * 0.5f, fx + fs * 0.5f, fy + fs * 0.8f, pen);
            break;
        }
    }
}

// Redraws the whole tile from the shared state, so querySize must have set the layout before. SDL
// does not promise to keep the old picture after a present, hence the full clear each time.
void paint(SDL_Renderer* r) {
    const TodayState& state = todayState();
    SDL_SetRenderDrawColor(r, 40, 44, 52, 255);  // the desktop's backdrop
    SDL_RenderClear(r);
    for (int i = 0; i < kIconCount; ++i) {
        const IconRect rect = iconRect(i);
        // The highlight fills the icon's whole cell, gaps and margins included, and has to come
        // before drawIcon or it would cover the picture.
        if (i == state.selected && state.hasSelection) {
            SDL_SetRenderDrawColor(r, 48, 112, 200, 255);  // the highlight colour
            SDL_Rect box{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
            SDL_RenderFillRect(r, &box);
        }
        drawIcon(r, i, rect.left + state.gap, state.margin, state.iconSize);
    }
    SDL_RenderPresent(r);
}

// Needs no window: the software renderer draws straight into the surface, which is then saved. The
// selection is set by hand, as no press or key ever arrives here.
int drawShot(const Options& options, int height) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, options.width, height, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (renderer == nullptr) return 1;
    todayState().selected = 2;
    todayState().hasSelection = true;
    paint(renderer);
    // Saved only after paint, whose closing present makes SDL carry out any drawing commands still
    // queued for the surface.
    const int code = SDL_SaveBMP(surface, options.shot.c_str()) == 0 ? 0 : 1;
    // The renderer draws into the surface, so it goes first.
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    return code;
}

// Runs the tile until the window is closed or SDL_WaitEvent fails; both end with 0. Presses, keys
// and actions are handled on this one thread, so the window does not react while an action waits
// for the program.
int runWindow(const Options& options, int height) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "korvel-today: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window =
        SDL_CreateWindow("Korvel", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, options.width, height, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (renderer == nullptr) {
        std::fprintf(stderr, "korvel-today: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    TodayState& state = todayState();
    state.hasSelection = true;
    paint(renderer);
    for (SDL_Event event; SDL_WaitEvent(&event) && event.type != SDL_QUIT;) {
        if (event.type == SDL_MOUSEBUTTONDOWN) {
            pressAt(event.button.x, event.button.y);
        } else if (event.type == SDL_MOUSEBUTTONUP) {
            // Painted before the action, because release() may wait up to ten seconds for the
            // program and the paint at the end of the loop comes only after that.
            paint(renderer);
            release();
        } else if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_RETURN) {
            // Without a selection the index is -1, which runAction turns down. This test stands
            // before the general key branch, which would otherwise take Return as well.
            runAction(state.selected, deviceShell());
        } else if (event.type == SDL_KEYDOWN) {
            // Keys other than the two arrows become 0, which navigate ignores.
            navigate(event.key.keysym.sym == SDLK_LEFT ? kVkLeft : event.key.keysym.sym == SDLK_RIGHT ? kVkRight : 0);
        }
        paint(renderer);
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (korvel::tools::asksForHelp(argc, argv)) return korvel::tools::printUsage(kUsage);
    Options options;
    if (const std::string wrong = readOptions(argc, argv, options); !wrong.empty()) {
        return korvel::tools::usageError("korvel-today", wrong, kUsage);
    }
    korvel::platform::RegistryStore registry;
    TodayListItem item;
    // A missing value counts as disabled, although a new TodayListItem starts out enabled; the
    // tile therefore shows only after registration.
    item.enabled = registry.readNumber(kTodayItemKey, "Enabled").value_or(0) != 0;
    if (!item.enabled) {
        std::fputs("korvel-today: the tile is not registered or not enabled\n", stderr);
        return 1;
    }
    // The scroll bar of the desktop grows with the screen as the shell's does.
    querySize(item, options.width, options.height, 13 * std::min(options.width, options.height) / 240);
    // The height was filled in by querySize, which always computes on this first call because the
    // icon size is still 0. The default 480x640 gives a bar of 13 * 480 / 240 = 26, icons of 64
    // and a height of 76.
    return options.shot.empty() ? runWindow(options, item.height) : drawShot(options, item.height);
}
