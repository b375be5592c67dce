# The scene list and the assets the game's code names live beside the build list.
target_sources(content_bench PRIVATE ${PROJECT_SOURCE_DIR}/app/BuildList.cpp)
