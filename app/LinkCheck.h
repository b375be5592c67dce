#pragma once

namespace Lumora::Sudsfire {

/// Components register themselves from static initialisers, and a linker drops every object file nothing
/// refers to, registrations and all, unless the program is linked with `sudsfire_link_game` (CMakeLists.txt).
/// Programs call this first: false, with the reason logged as an error, when the components of a library
/// linked whole are missing.
bool CheckComponentsRegistered();

/// The error CheckComponentsRegistered logs.
inline constexpr const char* NO_COMPONENTS_REGISTERED =
    "no components are registered: link the engine with sudsfire_link_game";

} // namespace Lumora::Sudsfire
