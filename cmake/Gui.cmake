# The desktop program: the Qt pieces of the platform, the windows, the program `quarnel`, and its tests,
# which run the windows on Qt's offscreen platform.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)

file(GLOB QUARNEL_GUI_SOURCES CONFIGURE_DEPENDS
  src/platform/qt/*.cpp src/app/gui/*.cpp src/indices/gui/*.cpp src/about/*.cpp)
list(FILTER QUARNEL_GUI_SOURCES EXCLUDE REGEX "/src/app/gui/main\\.cpp$")
add_library(quarnel_gui STATIC ${QUARNEL_GUI_SOURCES})
target_link_libraries(quarnel_gui PUBLIC quarnel_core Qt6::Widgets)
set_target_properties(quarnel_gui PROPERTIES AUTOMOC ON)
# The help document, shipped inside the program.
qt_add_resources(quarnel_gui quarnel_help PREFIX /help BASE src/app/gui/help FILES src/app/gui/help/Quarnel.html)

add_executable(quarnel src/app/gui/main.cpp)
target_link_libraries(quarnel PRIVATE quarnel_gui)

file(GLOB QUARNEL_GUI_TEST_SOURCES CONFIGURE_DEPENDS tests/gui/*.cpp)
add_executable(quarnel_gui_tests ${QUARNEL_GUI_TEST_SOURCES})
target_include_directories(quarnel_gui_tests PRIVATE tests tests/gui)
target_link_libraries(quarnel_gui_tests PRIVATE quarnel_gui Qt6::Test)
set_target_properties(quarnel_gui_tests PROPERTIES AUTOMOC ON)
target_compile_definitions(quarnel_gui_tests PRIVATE QUARNEL_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
add_test(NAME quarnel_gui_tests COMMAND quarnel_gui_tests)
set_tests_properties(quarnel_gui_tests PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
