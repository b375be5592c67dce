# The bot bench starts the game from its build list.
target_sources(bot_bench PRIVATE ${PROJECT_SOURCE_DIR}/app/BuildList.cpp)
