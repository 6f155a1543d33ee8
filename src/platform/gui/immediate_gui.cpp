/*
 * Turns controls given in canvas units into ImGui widgets and draw-list shapes, and reports what
 * the pointer and keys did to them. Within a pass, beginCanvas sets a scale and an origin, groups
 * stack further origins and clips on top, and each control goes through place() to get its area in
 * output pixels. Interactive controls then mark their visible area with Input. Fonts are requested
 * while drawing but rasterised only at the start of the next pass, because ImGui locks its atlas
 * during a frame. All of this shares one State; calls made out of order are logged once and then
 * ignored or repaired.
 */
#include "platform/gui/immediate_gui.h"

#include <SDL.h>
#include <backends/imgui_impl_sdlrenderer.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/sdl/sdl_canvas.h"

namespace platform {
namespace {

// [SECTION] limits and small helpers

// Fonts are rasterised at the pixel sizes asked for, so text stays sharp at any scale; a
// size is rounded to whole pixels and the atlas holds a bounded number of them.
constexpr int kMinFontPixels = 6;
constexpr int kMaxFontPixels = 160;
// Counts sizes already made and sizes still waiting. Nothing is evicted, so once it is reached a
// new size is drawn with the nearest font there is.
constexpr std::size_t kMaxFonts = 24;
// Rasterised in the constructor so that the font map is never empty and font() has something to
// return in the first pass.
constexpr int kFirstFontPixels = 16;

// Pairs of first and last code point, ended by 0. ImGui keeps the pointer until the atlas is
// built, so the array needs static lifetime.
constexpr ImWchar kGlyphRanges[] = {0x0020, 0x00FF, 0x2010, 0x205E, 0x20AC, 0x20AC, 0};

// The keys beginPass forwards to ImGui. Each also needs its KeyMap entry in the constructor; a key
// present in only one of the two places does nothing in a text field.
constexpr Key kEditingKeys[] = {Key::Backspace, Key::Delete, Key::Enter, Key::Left,
                                Key::Right,     Key::Home,   Key::End};

// The window covers the whole output, so it must have no background or it would hide the world,
// and must not move or scroll under the controls.
constexpr ImGuiWindowFlags kCanvasWindow =
    ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove |
    ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoNav |
    ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoFocusOnAppearing;

ImU32 packed(Color c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)); }
ImVec4 vec(Color c) { return ImVec4(c.r, c.g, c.b, c.a); }

struct FontKey {
    int pixels;
    bool bold;
    // std::map needs this ordering to use the struct as a key.
    auto operator<=>(const FontKey&) const = default;
};

// Output pixels: min is the top left, max the bottom right.
struct Area {
    ImVec2 min, max;
    ImVec2 size() const { return ImVec2(max.x - min.x, max.y - min.y); }
    // Written as a negation so that inverted and NaN areas count as empty too.
    bool empty() const { return !(max.x > min.x && max.y > min.y); }
    // Areas that do not overlap give an inverted result: x from 0 to 10 clipped to 20 to 30
    // becomes min 20, max 10, which empty() reports and contains() never matches.
    Area clippedTo(const Area& clip) const {
        return {ImVec2(std::max(min.x, clip.min.x), std::max(min.y, clip.min.y)),
                ImVec2(std::min(max.x, clip.max.x), std::min(max.y, clip.max.y))};
    }
    // The right and bottom edges are outside, so a point on the border of two adjoining areas
    // belongs to just one of them.
    bool contains(ImVec2 p) const { return p.x >= min.x && p.y >= min.y && p.x < max.x && p.y < max.y; }
};

bool finite(const GuiRect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.w) && std::isfinite(r.h);
}

// Stable across passes as long as the control keeps its place and words, which an
// immediate-mode control needs to stay hovered, held or edited from one pass to the next.
void pushControlId(const GuiRect& rect, std::string_view words) {
    // Pushes two ids, the words and a hash of the rectangle; popControlId must follow to take both
    // off again. The end pointer is passed because a string_view need not be null-terminated.
    ImGui::PushID(words.data(), words.data() + words.size());
    std::size_t hash = 0;
    for (float v : {rect.x, rect.y, rect.w, rect.h}) hash = hash * 1000003u ^ std::hash<float>{}(v);
    ImGui::PushID(static_cast<int>(hash));
}

void popControlId() {
    ImGui::PopID();
    ImGui::PopID();
}

std::vector<char> readFile(const std::string& path) {
    // A file that cannot be opened gives an empty vector, which addFont takes as having no font.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The end of the first few bytes of text that fit in maxBytes without cutting a character.
std::size_t utf8Prefix(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text.size();
    // text[end] is the first byte left out; while it is a continuation byte the cut lies inside a
    // character and moves back. For the bytes 61 C3 A9 and a limit of 2, A9 is a continuation
    // byte, so the cut moves to 1 and only the 61 stays.
    std::size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return end;
}

}  // namespace

// [SECTION] state

struct ImmediateGui::State {
    // Held by reference, so the canvas has to outlive the GUI.
    SdlCanvas& canvas;
    std::string artRoot;
    ImGuiContext* context = nullptr;
    // False without a renderer or when the backend fails to start. Passes still run and controls
    // still answer; only the font texture and draw() are skipped.
    bool rendererReady = false;
    // Borrowed from beginPass for the length of the pass, so that markControl can report to it.
    Input* input = nullptr;
    bool inPass = false;
    ImVec2 gameArea;

    // The open canvas, its skin and the open groups (origin and clip in output pixels).
    bool canvasOpen = false;
    // Output pixels per canvas unit.
    float scale = 1;
    GuiSkin skin;
    struct Group {
        ImVec2 origin;
        Area clip;
    };
    // While a canvas is open the first entry is the canvas itself, so back() is valid for every
    // control that place() lets through.
    std::vector<Group> groups;
    // How many style entries beginCanvas pushed and closeCanvas has to pop.
    int pushedColors = 0, pushedVars = 0;

    std::map<FontKey, ImFont*> fonts;
    std::vector<FontKey> wanted;  // added to the atlas before the next pass
    // The atlas fonts point into these bytes, so once loaded they must stay unchanged until the
    // ImGui context is destroyed.
    std::vector<char> regularBytes, boldBytes;
    std::unordered_set<std::string> warned;

    State(SdlCanvas& c, std::string root) : canvas(c), artRoot(std::move(root)) {}

    void warnOnce(const std::string& message) {
        // Controls are asked anew every frame, so a repeated mistake would otherwise fill the log.
        // The full message is the key.
        if (warned.insert(message).second) log::warning("gui: " + message);
    }

    // The control's area in output pixels, or nothing (with a log line) when it cannot be drawn.
    std::optional<Area> place(const GuiRect& rect, const char* control) {
        if (!inPass || !canvasOpen) {
            warnOnce(std::string(control) + " drawn outside a canvas of a GUI pass; not drawn");
            return std::nullopt;
        }
        // A width or height of zero passes here; controls that cannot work with it test empty()
        // themselves.
        if (!finite(rect) || rect.w < 0 || rect.h < 0) {
            warnOnce(std::string(control) +
                     " with a rectangle that is not a finite positive size; not drawn");
            return std::nullopt;
        }
        // Rectangles are relative to the innermost group. With origin (0, 60) and scale 2.25, a
        // rectangle at (40, 80) of 100 by 40 units covers (90, 240) to (315, 330) in pixels. The
        // result is not clipped.
        const ImVec2 origin = groups.back().origin;
        const ImVec2 min(origin.x + rect.x * scale, origin.y + rect.y * scale);
        return Area{min, ImVec2(min.x + rect.w * scale, min.y + rect.h * scale)};
    }

    void markControl(const Area& area) {
        // Only the part left by the open groups is marked, so a press where a control is clipped
        // away is not claimed by the GUI.
        const Area visible = area.clippedTo(groups.back().clip);
        if (!visible.empty())
            input->markGuiControl({visible.min.x, visible.min.y}, {visible.size().x, visible.size().y});
    }

    ImFont* font(float pixels, bool bold);
    void addWantedFonts();
    ImFont* addFont(FontKey key);
    void closeCanvas();
    void drawText(const Area& area, std::string_view text, const GuiLabelStyle& style);
    SDL_Texture* art(const std::string& path, const Area& area);
};

// [SECTION] fonts

ImFont* ImmediateGui::State::addFont(FontKey key) {
    const FontFaces& faces = canvas.fontFaces();
    // Each weight falls back to the other one's file when its own is not listed.
    const std::string& face = key.bold ? (faces.bold.empty() ? faces.regular : faces.bold)
                                       : (faces.regular.empty() ? faces.bold : faces.regular);
    std::vector<char>& bytes = key.bold ? boldBytes : regularBytes;
    // Read on first use of the weight; later sizes reuse the same bytes.
    if (bytes.empty() && !face.empty()) bytes = readFile(face);
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    ImFont* added = nullptr;
    if (!bytes.empty()) {
        ImFontConfig config;
        config.FontDataOwnedByAtlas = false;  // the bytes live here, shared by every size
        added = atlas.AddFontFromMemoryTTF(bytes.data(), static_cast<int>(bytes.size()),
                                           static_cast<float>(key.pixels), &config, kGlyphRanges);
    }
    if (added == nullptr) {
        warnOnce("no usable font file in the fonts list; GUI text uses the built-in font");
        ImFontConfig config;
        // The built-in font is made at the requested size too, so the entry's key still tells its
        // true pixel size.
        config.SizePixels = static_cast<float>(key.pixels);
        added = atlas.AddFontDefault(&config);
    }
    // The font is usable only after the atlas is built, which is left to the caller so that
    // several fonts can share one build.
    fonts.emplace(key, added);
    return added;
}

// Must run before ImGui::NewFrame, since the atlas may not be changed between NewFrame and Render.
void ImmediateGui::State::addWantedFonts() {
    if (wanted.empty()) return;
    for (const FontKey& key : wanted)
        if (!fonts.contains(key)) addFont(key);
    wanted.clear();
    ImGui::GetIO().Fonts->Build();
    // The rebuilt atlas places glyphs elsewhere, so a texture kept from the old one would show the
    // wrong ones.
    if (rendererReady) ImGui_ImplSDLRenderer_DestroyFontsTexture();  // made again by the next pass
}

// The font rasterised at this size; until the next pass has it, the nearest one scaled.
ImFont* ImmediateGui::State::font(float pixels, bool bold) {
    // Rounds, then clamps: 14 units at scale 2.25 are 31.5 pixels and ask for 32, while 3 pixels
    // ask for 6.
    const FontKey key{std::clamp(static_cast<int>(std::lround(pixels)), kMinFontPixels, kMaxFontPixels),
                      bold};
    if (const auto it = fonts.find(key); it != fonts.end()) return it->second;
    if (fonts.size() + wanted.size() < kMaxFonts &&
        std::find(wanted.begin(), wanted.end(), key) == wanted.end())
        wanted.push_back(key);
    ImFont* nearest = nullptr;
    int distance = 0;
    for (const auto& [have, f] : fonts) {
        // Size differences reach at most 154, so the 1000 for the other weight makes any font of
        // the right weight win. Asking for bold 20 with bold 16 and regular 20 at hand gives 4
        // against 1000, and bold 16 is used.
        const int d = std::abs(have.pixels - key.pixels) + (have.bold == bold ? 0 : 1000);
        if (nearest == nullptr || d < distance) {
            nearest = f;
            distance = d;
        }
    }
    // Not null, because the constructor added a first font and none is ever removed.
    return nearest;
}

// [SECTION] drawing helpers

void ImmediateGui::State::drawText(const Area& area, std::string_view text, const GuiLabelStyle& style) {
    const float pixels = (style.fontSize > 0 ? style.fontSize : skin.fontSize) * scale;
    ImFont* f = font(pixels, skin.bold);
    // CalcWordWrapPositionA takes a scale instead of a size, and the font returned may be a nearby
    // one with a different FontSize.
    const float fontScale = pixels / f->FontSize;
    const float width = area.size().x;
    std::vector<std::pair<const char*, const char*>> lines;
    const char* const end = text.data() + text.size();
    // The test includes end itself, so text that ends in a newline gets a last empty line: "a\n"
    // makes two lines, and the step past end then stops the loop.
    for (const char* paragraph = text.data(); paragraph <= end;) {
        const char* paragraphEnd = std::find(paragraph, end, '\n');
        const char* s = paragraph;
        // Runs at least once, so an empty paragraph still adds a line and keeps its height.
        do {
            const char* lineEnd = style.wrap && width > 0
                                      ? f->CalcWordWrapPositionA(fontScale, s, paragraphEnd, width)
                                      : paragraphEnd;
            // A wrap position equal to the start would leave s where it is and the loop would not
            // end, so at least one character is taken.
            if (lineEnd == s && s < paragraphEnd) {
                // A word wider than the box: cut it after one whole character.
                lineEnd = s + 1;
                while (lineEnd < paragraphEnd && (static_cast<unsigned char>(*lineEnd) & 0xC0) == 0x80)
                    ++lineEnd;
            }
            // Spaces at the end of a line would count in its width and shift centred and
            // right-aligned text. Those after a break are skipped below, so the next line starts
            // with a word.
            const char* trimmed = lineEnd;
            while (trimmed > s && trimmed[-1] == ' ') --trimmed;
            lines.emplace_back(s, trimmed);
            s = lineEnd;
            while (s < paragraphEnd && *s == ' ') ++s;
        } while (s < paragraphEnd);
        paragraph = paragraphEnd + 1;
    }
    const Color color = style.color.a > 0 ? style.color : skin.text;
    ImDrawList& list = *ImGui::GetWindowDrawList();
    // The outline grows with the letters but is at least one pixel thick: 14 pixel text gets 1, 42
    // pixel text gets 3.
    const float offset = std::max(1.0f, std::round(pixels / 14.0f));
    // The block of lines is centred vertically, one line being exactly pixels high. Two 20 pixel
    // lines in a 100 pixel area start at 30 and 50. Text taller than its area spills out equally
    // above and below, as only the group's clip cuts it.
    float y = area.min.y + (area.size().y - pixels * static_cast<float>(lines.size())) * 0.5f;
    for (const auto& [begin, lineEnd] : lines) {
        const float lineWidth = f->CalcTextSizeA(pixels, FLT_MAX, 0.0f, begin, lineEnd).x;
        float x = area.min.x;
        if (style.align == GuiAlign::Center) x += (width - lineWidth) * 0.5f;
        if (style.align == GuiAlign::Right) x += width - lineWidth;
        // Eight shifted copies make the outline; they go in first so that the letters drawn
        // afterwards lie on top.
        if (style.outline.a > 0) {
            const ImU32 around = packed(style.outline);
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    if (dx != 0 || dy != 0)
                        list.AddText(f, pixels, ImVec2(x + dx * offset, y + dy * offset), around, begin,
                                     lineEnd);
        }
        list.AddText(f, pixels, ImVec2(x, y), packed(color), begin, lineEnd);
        y += pixels;
    }
}

SDL_Texture* ImmediateGui::State::art(const std::string& path, const Area& area) {
    const ImVec2 size = area.size();
    // The full area counts, not its visible part, so art that is partly clipped keeps its
    // proportions.
    const glm::ivec2 pixels(static_cast<int>(std::lround(size.x)), static_cast<int>(std::lround(size.y)));
    return canvas.sdlTexture(canvas.art(artRoot + "/" + path, pixels));
}

void ImmediateGui::State::closeCanvas() {
    // The first entry is the canvas, which pushed no clip rectangle. Clips and styles were pushed
    // inside the window, so they are popped before End.
    while (groups.size() > 1) {
        ImGui::PopClipRect();
        groups.pop_back();
    }
    ImGui::PopStyleColor(pushedColors);
    ImGui::PopStyleVar(pushedVars);
    pushedColors = pushedVars = 0;
    ImGui::End();
    canvasOpen = false;
}

// [SECTION] pass

ImmediateGui::ImmediateGui(SdlCanvas& canvas, std::string artRoot)
    : state_(std::make_unique<State>(canvas, std::move(artRoot))) {
    State& s = *state_;
    s.context = ImGui::CreateContext();
    // CreateContext makes the new context current only when there is none yet, so it is set
    // explicitly.
    ImGui::SetCurrentContext(s.context);
    ImGuiIO& io = ImGui::GetIO();
    // Null names keep ImGui from writing its settings and log files to disk.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    // Tells ImGui which KeysDown index stands for each of its keys. The indices are the Key
    // values, the same ones beginPass writes with.
    io.KeyMap[ImGuiKey_Backspace] = static_cast<int>(Key::Backspace);
    io.KeyMap[ImGuiKey_Delete] = static_cast<int>(Key::Delete);
    io.KeyMap[ImGuiKey_Enter] = static_cast<int>(Key::Enter);
    io.KeyMap[ImGuiKey_LeftArrow] = static_cast<int>(Key::Left);
    io.KeyMap[ImGuiKey_RightArrow] = static_cast<int>(Key::Right);
    io.KeyMap[ImGuiKey_Home] = static_cast<int>(Key::Home);
    io.KeyMap[ImGuiKey_End] = static_cast<int>(Key::End);
    s.addFont({kFirstFontPixels, true});
    // NewFrame needs a built atlas, and without a renderer backend nothing else would build it.
    io.Fonts->Build();
    if (canvas.renderer() != nullptr)
        s.rendererReady = ImGui_ImplSDLRenderer_Init(canvas.renderer());
    else
        log::warning("gui: no renderer; the GUI is not drawn");
}

ImmediateGui::~ImmediateGui() {
    // The backend shuts down on the current context, so that comes before the context is
    // destroyed. State is released after this body, which keeps the font bytes alive as long as
    // the atlas.
    ImGui::SetCurrentContext(state_->context);
    if (state_->rendererReady) ImGui_ImplSDLRenderer_Shutdown();
    ImGui::DestroyContext(state_->context);
}

void ImmediateGui::beginPass(Input& input, glm::ivec2 outputSize, glm::vec2 gameArea, float deltaSeconds) {
    State& s = *state_;
    ImGui::SetCurrentContext(s.context);
    s.addWantedFonts();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize =
        ImVec2(static_cast<float>(std::max(0, outputSize.x)), static_cast<float>(std::max(0, outputSize.y)));
    // ImGui requires a time step above zero, so a frame of zero length gets a tiny one.
    io.DeltaTime = std::max(deltaSeconds, 1e-6f);
    io.MousePos = ImVec2(input.pointerPosition().x, input.pointerPosition().y);
    // A press and its release in one frame still reach the GUI: held for this pass, up the next.
    io.MouseDown[0] = input.pointerHeld() || input.pointerPressed() || input.guiPressed();
    // Every key is written in every pass, up as well as down, so none stays down from an earlier
    // pass.
    for (Key key : kEditingKeys) io.KeysDown[static_cast<int>(key)] = input.keyPressed(key);
    if (!input.typedText().empty()) io.AddInputCharactersUTF8(input.typedText().c_str());
    if (s.rendererReady) ImGui_ImplSDLRenderer_NewFrame();
    ImGui::NewFrame();
    s.input = &input;
    // At least one pixel each way, so the scale worked out from it stays positive.
    s.gameArea = ImVec2(std::max(1.0f, gameArea.x), std::max(1.0f, gameArea.y));
    s.inPass = true;
}

void ImmediateGui::endPass() {
    State& s = *state_;
    // ImGui expects every Begin to have its End before Render.
    if (s.canvasOpen) {
        s.warnOnce("a canvas was left open at the end of the GUI pass; closed");
        s.closeCanvas();
    }
    ImGui::Render();
    s.inPass = false;
}

void ImmediateGui::draw() {
    State& s = *state_;
    if (!s.rendererReady) return;
    ImGui::SetCurrentContext(s.context);
    // The data stays valid from Render until the next NewFrame, so the same pass can be drawn more
    // than once; before the first pass there is none.
    if (ImDrawData* data = ImGui::GetDrawData()) ImGui_ImplSDLRenderer_RenderDrawData(data);
}

// [SECTION] canvas and groups

void ImmediateGui::beginCanvas(glm::vec2 size, const GuiSkin& skin) {
    State& s = *state_;
    if (!s.inPass) {
        s.warnOnce("a canvas was begun outside a GUI pass; nothing is drawn");
        return;
    }
    if (s.canvasOpen) {
        s.warnOnce("a canvas was begun inside another; the first is closed");
        s.closeCanvas();
    }
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const bool usable = std::isfinite(size.x) && std::isfinite(size.y) && size.x > 0 && size.y > 0;
    if (!usable) s.warnOnce("a canvas needs a finite positive size; using the reference screen");
    const glm::vec2 canvasSize = usable ? size : glm::vec2(480, 800);
    const ImVec2 area = s.gameArea;
    // The smaller ratio makes the whole canvas fit. 480 by 800 units in a 1080 by 1920 area give
    // 2.25 and 2.4; 2.25 is taken, the height used is 1800, and the origin becomes (0, 60).
    s.scale = std::max(1e-3f, std::min(area.x / canvasSize.x, area.y / canvasSize.y));
    s.skin = skin;
    const ImVec2 origin((area.x - canvasSize.x * s.scale) * 0.5f, (area.y - canvasSize.y * s.scale) * 0.5f);
    // The clip is the whole output and not the canvas, so controls may reach into the margins
    // around it.
    s.groups = {{origin, Area{ImVec2(0, 0), display}}};

    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(display);
    // These two matter only while Begin lays out the window, so they are popped right after it and
    // are not part of pushedVars.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    // Every canvas uses this one window name; a second canvas in the same pass adds to the same
    // window.
    ImGui::Begin("##gui", nullptr, kCanvasWindow);
    ImGui::PopStyleVar(2);
    s.canvasOpen = true;

    const std::pair<ImGuiCol, Color> colors[] = {
        {ImGuiCol_Text, skin.text},
        {ImGuiCol_Button, skin.buttonFace},
        {ImGuiCol_ButtonHovered, skin.buttonHovered},
        {ImGuiCol_ButtonActive, skin.buttonPressed},
        {ImGuiCol_Border, skin.border},
        {ImGuiCol_FrameBg, skin.fieldFill},
        {ImGuiCol_FrameBgHovered, skin.fieldFill},
        {ImGuiCol_FrameBgActive, skin.fieldFill},
        {ImGuiCol_TextSelectedBg, Color{skin.border.r, skin.border.g, skin.border.b, 0.35f}}};
    for (const auto& [slot, color] : colors) ImGui::PushStyleColor(slot, vec(color));
    s.pushedColors = static_cast<int>(std::size(colors));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, skin.rounding * s.scale);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, skin.borderWidth * s.scale);
    // Has to equal the number of style variables pushed just above that are still open.
    s.pushedVars = 2;
}

void ImmediateGui::endCanvas() {
    State& s = *state_;
    if (!s.canvasOpen) {
        s.warnOnce("a canvas was ended that was not begun; ignored");
        return;
    }
    if (s.groups.size() > 1) s.warnOnce("a canvas was ended with groups open; they are closed");
    s.closeCanvas();
}

void ImmediateGui::beginGroup(GuiRect rect, bool boxed) {
    State& s = *state_;
    const auto area = s.place(rect, "a group");
    if (!area) return;
    // Drawn before the group is pushed, since rect is in the outer group's units and the box's
    // border should not be cut by the new clip.
    if (boxed) box(rect);
    const Area clip = area->clippedTo(s.groups.back().clip);
    // The clip is already intersected with the outer one, hence the false. A group wholly outside
    // gives an inverted clip, which is passed to ImGui as zero-sized instead.
    ImGui::PushClipRect(clip.min, ImVec2(std::max(clip.min.x, clip.max.x), std::max(clip.min.y, clip.max.y)),
                        false);
    // The origin is the unclipped corner, so contents keep their place when the group is partly
    // hidden.
    s.groups.push_back({area->min, clip});
}

void ImmediateGui::endGroup() {
    State& s = *state_;
    // The canvas's own entry must stay, as place() and markControl read back().
    if (!s.canvasOpen || s.groups.size() <= 1) {
        s.warnOnce("a group was ended that was not begun; ignored");
        return;
    }
    ImGui::PopClipRect();
    s.groups.pop_back();
}

// [SECTION] controls

void ImmediateGui::box(GuiRect rect) {
    const GuiSkin& skin = state_->skin;
    styledBox(rect, {.fill = skin.boxFill, .border = skin.border, .rounding = skin.rounding,
                     .borderWidth = skin.borderWidth});
}

void ImmediateGui::styledBox(GuiRect rect, const GuiBoxStyle& style) {
    State& s = *state_;
    // Boxes, labels and images are not marked as controls, so a press on them is not claimed for
    // the GUI.
    const auto area = s.place(rect, "a box");
    if (!area) return;
    ImDrawList& list = *ImGui::GetWindowDrawList();
    const float rounding = style.rounding * s.scale;
    list.AddRectFilled(area->min, area->max, packed(style.fill), rounding);
    if (style.borderWidth > 0)
        list.AddRect(area->min, area->max, packed(style.border), rounding, 0, style.borderWidth * s.scale);
}

void ImmediateGui::label(GuiRect rect, std::string_view text, const GuiLabelStyle& style) {
    State& s = *state_;
    const auto area = s.place(rect, "a label");
    if (!area || text.empty()) return;
    s.drawText(*area, text, style);
}

void ImmediateGui::image(GuiRect rect, const std::string& art) {
    State& s = *state_;
    const auto area = s.place(rect, "an image");
    if (!area || area->empty()) return;
    if (SDL_Texture* texture = s.art(art, *area))
        ImGui::GetWindowDrawList()->AddImage(texture, area->min, area->max);
}

bool ImmediateGui::button(GuiRect rect, std::string_view caption) {
    State& s = *state_;
    const auto area = s.place(rect, "a button");
    // ImGui takes a button size of zero as "fit the caption", so empty areas are turned away
    // first.
    if (!area || area->empty()) return false;
    ImGui::PushFont(s.font(s.skin.fontSize * s.scale, s.skin.bold));
    ImGui::SetCursorScreenPos(area->min);
    pushControlId(rect, caption);
    const std::string words(caption);
    // ImGui hides everything from ## on but counts it in the id, so a button without a caption
    // still has a name.
    const bool pressed = ImGui::Button((words + "##button").c_str(), area->size());
    popControlId();
    ImGui::PopFont();
    s.markControl(*area);
    return pressed;
}

bool ImmediateGui::imageButton(GuiRect rect, const std::string& art) {
    State& s = *state_;
    const auto area = s.place(rect, "an image button");
    if (!area || area->empty()) return false;
    ImGui::SetCursorScreenPos(area->min);
    pushControlId(rect, art);
    // Handles only the interaction; the look is drawn below. Hover and hold refer to the last item
    // submitted, so they are read right after it.
    const bool pressed = ImGui::InvisibleButton("##image", area->size());
    const bool hovered = ImGui::IsItemHovered();
    const bool held = ImGui::IsItemActive();
    popControlId();
    ImDrawList& list = *ImGui::GetWindowDrawList();
    // The art is darkened to 190/255, about three quarters, while held. Without a texture a plain
    // face is drawn, so the button can still be seen.
    if (SDL_Texture* texture = s.art(art, *area))
        list.AddImage(texture, area->min, area->max, ImVec2(0, 0), ImVec2(1, 1),
                      held ? IM_COL32(190, 190, 190, 255) : IM_COL32_WHITE);
    else
        list.AddRectFilled(area->min, area->max, packed(s.skin.buttonFace), s.skin.rounding * s.scale);
    if (hovered && s.skin.borderWidth > 0)
        list.AddRect(area->min, area->max, packed(s.skin.border), s.skin.rounding * s.scale, 0,
                     s.skin.borderWidth * s.scale);
    s.markControl(*area);
    return pressed;
}

bool ImmediateGui::textField(GuiRect rect, std::string& text, std::size_t maxBytes) {
    State& s = *state_;
    const auto area = s.place(rect, "a text field");
    if (!area || area->empty()) return false;
    const float pixels = s.skin.fontSize * s.scale;
    ImGui::PushFont(s.font(pixels, s.skin.bold));
    ImGui::PushStyleColor(ImGuiCol_Text, vec(s.skin.fieldText));
    // Centres the line vertically: a 40 pixel field with 20 pixel text gets 10 above it.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                        ImVec2(4 * s.scale, std::max(0.0f, (area->size().y - pixels) * 0.5f)));
    ImGui::SetCursorScreenPos(area->min);
    ImGui::SetNextItemWidth(area->size().x);
    // One byte more for the terminator, which InputText counts in the size it is given.
    std::vector<char> buffer(maxBytes + 1, '\0');
    std::copy_n(text.begin(), utf8Prefix(text, maxBytes), buffer.begin());
    // A fixed word instead of the contents, because an id that changed with each typed letter
    // would end the editing.
    pushControlId(rect, "field");
    const bool changed = ImGui::InputText("##field", buffer.data(), buffer.size());
    popControlId();
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
    ImGui::PopFont();
    s.markControl(*area);
    // Text over the limit is shown cut, but the caller's string is replaced only once the user
    // edits it.
    if (changed) text = buffer.data();
    return changed;
}

float ImmediateGui::horizontalSlider(GuiRect rect, float value, float low, float high) {
    State& s = *state_;
    const auto area = s.place(rect, "a slider");
    if (!area || area->empty()) return value;
    ImGui::PushFont(s.font(s.skin.fontSize * s.scale, s.skin.bold));
    ImGui::SetCursorScreenPos(area->min);
    ImGui::SetNextItemWidth(area->size().x);
    pushControlId(rect, "slider");
    // Writes to the local copy, and only when the pointer moves the slider; a value outside the
    // range comes back as it is until then.
    ImGui::SliderFloat("##slider", &value, low, high);
    popControlId();
    ImGui::PopFont();
    s.markControl(*area);
    return value;
}

bool ImmediateGui::pointerInside(GuiRect rect) const {
    State& s = *state_;
    const auto area = s.place(rect, "a pointer test");
    if (!area) return false;
    const ImVec2 pointer = ImGui::GetIO().MousePos;
    // Tests against the pointer position set in beginPass, the same one the controls of this pass
    // see.
    return area->clippedTo(s.groups.back().clip).contains(pointer);
}

}  // namespace platform
