#pragma once

namespace Engine {

/// Content whose pixels or samples are made when first used rather than when it loads: generated
/// pictures, font glyphs, synthesised sounds. Loading still reads and checks the description, so bad
/// content fails there; only the making waits.
///
/// Each such asset lists itself here while it has making left and takes itself off when done or destroyed.
/// The renderer calls `MakeSome` after every drawn frame, so what start-up put off gets made a little at a
/// time behind the loading screen, before the game first needs it. Main thread only.
namespace LazyContent {

/// An asset with making left.
class Maker
{
public:
    /// Makes one waiting piece (a picture, a sound); false when nothing was left to make.
    virtual bool MakeNext() = 0;

protected:
    ~Maker() = default;
};

/// Lists a maker (once, however often it is added).
void Add(Maker* maker);
/// Takes a maker off the list; nothing when it is not on it.
void Remove(Maker* maker);
/// Makes waiting pieces, oldest maker first, until `budgetSeconds` of real time have gone (at least one
/// piece when any waits). Returns how many it made.
int MakeSome(double budgetSeconds);
/// Makes everything that waits.
void MakeAll();
/// How many makers have something left.
int waiting();

} // namespace LazyContent

} // namespace Engine
