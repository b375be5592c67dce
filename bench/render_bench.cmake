# The render bench starts the game from its build list for its densest stage.
target_sources(render_bench PRIVATE ${PROJECT_SOURCE_DIR}/app/BuildList.cpp)
