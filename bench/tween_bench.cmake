# tweeny (Debian libtweeny-dev) is header-only; only this benchmark uses it, as a baseline.
target_include_directories(${name} SYSTEM PRIVATE /usr/include/tweeny)
