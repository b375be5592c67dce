/*
 * Checks painting that is put off until it is needed, with painters that count their runs.
 * PaintLater ties a painter to a rectangle; Prepare runs those that the asked rectangle overlaps,
 * and reading a pixel paints what it needs. LazyContent keeps a process-wide queue of textures
 * still waiting, which MakeSome works off in small pieces and MakeAll empties.
 */
#include "engine/render/Texture.h"
#include "engine/content/LazyContent.h"

#include <gtest/gtest.h>

namespace Engine::Testing {
namespace {

/// Fills its rectangle with one colour and counts its runs.
Texture2D::Painter Fill(int x0, int y0, int w, int h, Color c, int& runs)
{
    // Copies everything but the counter, because the painter runs after Fill has returned; the
    // counter passed in has to outlive the texture's waiting work.
    return [=, &runs](Texture2D& t) {
        ++runs;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                t.SetPixel(x, y, c);
    };
}

TEST(TextureTest, WaitingPixelsAreMadeOnceWhenTheirRectangleIsFirstNeeded)
{
    int leftRuns = 0, rightRuns = 0;
    Texture2D t(8, 4, Color::clear());
    t.PaintLater(0, 0, 4, 4, Fill(0, 0, 4, 4, Color::red(), leftRuns), false);
    t.PaintLater(4, 0, 4, 4, Fill(4, 0, 4, 4, Color::blue(), rightRuns), false);
    EXPECT_EQ(t.waitingPaints(), 2);
    EXPECT_EQ(leftRuns + rightRuns, 0);

    t.Prepare(Rect(5, 1, 2, 2));
    EXPECT_EQ(rightRuns, 1) << "the rectangle asked for";
    EXPECT_EQ(leftRuns, 0) << "and not its neighbour, which touches it";
    t.Prepare(Rect(4, 0, 4, 4));
    EXPECT_EQ(rightRuns, 1) << "made once";

    // Any pixel call sees the finished picture.
    EXPECT_EQ(t.GetPixel(1, 1), Color::red());
    EXPECT_EQ(t.GetPixel(6, 1), Color::blue());
    EXPECT_EQ(leftRuns, 1);
    EXPECT_EQ(t.waitingPaints(), 0);
}

TEST(TextureTest, TheWarmUpMakesOneWaitingRectangleAPiece)
{
    LazyContent::MakeAll(); // whatever other tests left waiting
    int runs[3] = {0, 0, 0};
    Texture2D t(12, 4, Color::clear());
    for (int i = 0; i < 3; ++i)
        t.PaintLater(i * 4, 0, 4, 4, Fill(i * 4, 0, 4, 4, Color::green(), runs[i]), false);
    // Textures are counted here, not rectangles: three rectangles wait on one texture.
    EXPECT_EQ(LazyContent::waiting(), 1);
    // Even an allowance of 0 makes one piece, so a loop of such calls gets on.
    EXPECT_EQ(LazyContent::MakeSome(0), 1);
    EXPECT_EQ(runs[0] + runs[1] + runs[2], 1) << "a piece is one picture, not the whole page";
    EXPECT_EQ(runs[0], 1) << "oldest first";
    LazyContent::MakeAll();
    EXPECT_EQ(runs[1] + runs[2], 2);
    EXPECT_EQ(LazyContent::waiting(), 0) << "a texture with nothing left takes itself off";
}

TEST(TextureTest, GeneratedTexturesWaitForTheirFirstUseAndComeOutAsWhenReadAtOnce)
{
    for (const char* name : {"softCircle", "sparkle", "face:happy", "face:cry", "face:dead"}) {
        std::shared_ptr<Texture2D> first = TextureGenerator::ByName(name);
        // ByName returns a separate texture for the same name, so reading the first must not paint
        // the second.
        std::shared_ptr<Texture2D> later = TextureGenerator::ByName(name);
        ASSERT_TRUE(first && later) << name;
        EXPECT_EQ(later->waitingPaints(), 1) << name << ": not painted when made";
        const std::vector<uint8_t> atOnce = first->pixels();
        // The warm-up after drawn frames paints the other one.
        while (later->waitingPaints() > 0 && LazyContent::MakeSome(0) > 0) {
        }
        EXPECT_EQ(later->waitingPaints(), 0) << name;
        EXPECT_TRUE(later->pixels() == atOnce) << name;
        int opaque = 0;
        // Four bytes per pixel with alpha last, so the loop starts at 3 and counts nearly solid
        // pixels.
        for (size_t i = 3; i < atOnce.size(); i += 4)
            opaque += atOnce[i] > 200;
        EXPECT_GT(opaque, 50) << name << ": something is drawn";
    }
    EXPECT_EQ(TextureGenerator::ByName("face:sleepy"), nullptr);
}

} // namespace
} // namespace Engine::Testing
