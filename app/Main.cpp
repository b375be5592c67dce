// The game: a window when a display is there (the mouse acts as the finger), otherwise a headless run.
#include "app/GameStart.h"

#include <memory>

int main(int argc, char** argv)
{
    int code = 0;
    Lumora::Sudsfire::GameRun::Settings settings;
    settings.showWhenDrawn = true;
    std::unique_ptr<Lumora::Sudsfire::GameRun> run =
        Lumora::Sudsfire::GameRun::Start(argc, argv, settings, code);
    if (!run) return code;
    while (run->Tick()) {
    }
    return run->End();
}
