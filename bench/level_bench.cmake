# The level bench starts the game from its build list.
target_sources(level_bench PRIVATE ${PROJECT_SOURCE_DIR}/app/BuildList.cpp)
