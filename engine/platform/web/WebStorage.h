#pragma once

namespace Engine {

/// The browser keeps the data folder (SDL's preference path, under /libsdl) in the page's IndexedDB. The
/// game's files live in memory; WebStorage.js (linked into the game as a pre-js) mounts the folder and loads
/// it from IndexedDB before main runs, and Persist copies it back.
class WebStorage
{
public:
    /// Starts copying the data folder to IndexedDB (asynchronous; a copy asked for while one runs follows
    /// it). A failure (storage full, storage switched off) is logged and shown to the player by the page.
    /// Nothing outside a browser page.
    static void Persist();
};

} // namespace Engine
