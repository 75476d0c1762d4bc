// The closing messages stay readable over the brightest moments of a game:
// with the debris of many hits glowing round the mouth of the tube and the
// bloom laid over the picture, the middle of the picture, where the message
// is written, is not washed out to white, and the message's letters and
// their shadow still stand apart there. Read back from the colour buffer of
// a real run of the game, headless.
#include "content/KStreamMgr.h"
#include "core/KSessionLog.h"
#include "game/GameFontMaterial.h"
#include "platform/KPlatformEvents.h"
#include "render/KRenderer.h"
#include "render/resources/KRenderTargetDesc.h"
#include "render/scene/KParticleSystem.h"
#include "render/text/KFont.h"
#include "tests/game/PackagedGame.h"
#include "tests/support/KTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr float kMessageTime = 50.0f; // "You can stop playing now."
constexpr int kFrames = 14;

using Picture = ColorBufferPicture;

struct Box {
    int X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
};

// What one frame showed inside the message's box.
struct MessageFrame {
    int Debris = 0;
    float Dark = 0.0f;   // the 5th percentile of the box's brightness: the shadow
    float Light = 0.0f;  // the 95th: the letters
    float White = 0.0f;  // the share of the box's pixels that are white
    float Mean = 0.0f;
};

struct Observed {
    std::vector<MessageFrame> Frames;
    Box MessageBox;
    int Width = 0, Height = 0;
};

class FiringGame : public PackagedGame {
public:
    explicit FiringGame(Observed& observed) : Seen(observed) {}

    // A game long under way, in the middle of the second closing message,
    // with bursts of debris at the mouth of the tube every frame, as many as
    // a player hammering Fire into the circling fish makes at most.
    void UpdateFrame() override
    {
        ++Frame;
        if (Frame == 1)
            StartNewGame();
        TickTime = GetGameStartTime() + kMessageTime;
        // The debris moves at a steady 60 frames a second however slowly the
        // software rasteriser draws.
        TickStep = ScaledDt = 1.0f / 60.0f;
        for (int i = 0; i < BurstsPerFrame(); ++i) {
            const float angle = 6.2831853f * float((Frame * 7 + i * 13) % 60) / 60.0f;
            const float radius = 0.545f + 0.105f * float((Frame + i) % 3);
            BurstDebris({0.5f, -radius * std::sin(angle), -radius * std::cos(angle)});
        }
        GameApplication::UpdateFrame();
    }

    void Render() override
    {
        GameApplication::Render();
        if (Frame >= 3)
            Record();
    }

private:
    int BurstsPerFrame() const { return Frame < 2 ? 0 : 5; }

    void Record()
    {
        Picture picture = ReadColorBuffer();
        if (picture.Width <= 0)
            return;
        const Box box = MessageBox(picture);
        Seen.MessageBox = box;
        Seen.Width = picture.Width;
        Seen.Height = picture.Height;
        std::vector<float> lumas;
        int white = 0;
        float sum = 0.0f;
        for (int y = box.Y0; y < box.Y1; ++y)
            for (int x = box.X0; x < box.X1; ++x) {
                const float l = picture.Luma(x, y);
                lumas.push_back(l);
                sum += l;
                const uint8_t* p = &picture.Bytes[(size_t(y) * size_t(picture.Width) + size_t(x)) * 4];
                white += p[0] > 247 && p[1] > 247 && p[2] > 247 ? 1 : 0;
            }
        std::sort(lumas.begin(), lumas.end());
        MessageFrame frame;
        frame.Debris = GetDebrisParticles() ? GetDebrisParticles()->Particles.Count() : 0;
        frame.Dark = lumas[lumas.size() / 20];
        frame.Light = lumas[lumas.size() * 19 / 20];
        frame.White = float(white) / float(lumas.size());
        frame.Mean = sum / float(lumas.size());
        Seen.Frames.push_back(frame);
    }

    // The message's box in the colour buffer: its measured size in the game's
    // text space, centred, carried over to the buffer's pixels.
    Box MessageBox(const Picture& picture) const
    {
        const char* message = ClosingMessage(kMessageTime);
        const KTextSize size = GetGameFont()->MeasureText(message, 1.5f, 1.5f);
        const float sx = float(picture.Width) / GameFontMaterial::Width();
        const float sy = float(picture.Height) / GameFontMaterial::Height;
        const float cx = GameFontMaterial::Width() / 2.0f, cy = GameFontMaterial::Height / 2.0f;
        Box box;
        box.X0 = std::max(0, int((cx - size.Width / 2.0f) * sx));
        box.X1 = std::min(picture.Width, int((cx + size.Width / 2.0f + 2.0f) * sx) + 1);
        box.Y0 = std::max(0, int((cy - size.Height / 2.0f) * sy));
        box.Y1 = std::min(picture.Height, int((cy + size.Height / 2.0f + 2.0f) * sy) + 1);
        return box;
    }

    Observed& Seen;
    int Frame = 0;
};

class GameClosingMessage : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        KTempFolder root;
        RunPackagedGame<FiringGame>(root, kFrames, Seen);
    }

    static inline Observed Seen;
};

// Five hits a frame, kept to the debris' room of 2048 particles: the
// brightest the middle gets. Before the room was kept, a storm of hits piled
// 13000 particles there and a third of the message's box was pure white.
TEST_F(GameClosingMessage, TheMiddleIsNotWashedOutAndTheMessageStandsOutInTheBrightestFrames)
{
    ASSERT_GE(Seen.Frames.size(), 8u);
    EXPECT_GT(Seen.MessageBox.X1 - Seen.MessageBox.X0, Seen.Width / 4);
    int full = 0;
    for (const MessageFrame& f : Seen.Frames) {
        EXPECT_LE(f.Debris, GameApplication::DebrisRoom);
        full += f.Debris > GameApplication::DebrisRoom - GameApplication::DebrisPerBurst ? 1 : 0;
        const std::string figures = "debris " + std::to_string(f.Debris) + ", shadow " + std::to_string(f.Dark) +
                                    ", letters " + std::to_string(f.Light) + ", white " + std::to_string(f.White);
        EXPECT_LT(f.White, 0.10f) << figures;
        EXPECT_LT(f.Dark, 0.40f) << figures;
        EXPECT_GT(f.Light - f.Dark, 0.4f) << figures;
    }
    EXPECT_GE(full, 5) << "the debris never filled its room";
}

} // namespace
