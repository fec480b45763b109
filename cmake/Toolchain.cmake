# Compiler cache, warnings, sanitizers and the shared precompiled header.

find_program(KORVANE_CCACHE ccache)
if(KORVANE_CCACHE)
    set(CMAKE_CXX_COMPILER_LAUNCHER "${KORVANE_CCACHE}")
endif()

add_library(korvane_options INTERFACE)
target_compile_options(korvane_options INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual
    -Wimplicit-fallthrough -Winvalid-pch)
target_compile_definitions(korvane_options INTERFACE
    QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING
    QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER)

if(KORVANE_SANITIZE)
    target_compile_options(korvane_options INTERFACE
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(korvane_options INTERFACE -fsanitize=address,undefined)
endif()

# Two shared precompiled headers: one of QtCore for host, core and their tests, one that adds the
# widget headers for ui, app and the screen tests. Targets reuse them instead of building their own.
set(KORVANE_PCH_CORE
    <QtCore/QString> <QtCore/QStringList> <QtCore/QByteArray> <QtCore/QList>
    <QtCore/QHash> <QtCore/QJsonArray> <QtCore/QJsonObject> <QtCore/QJsonValue>
    <QtCore/QJsonDocument> <QtCore/QObject> <QtCore/QDir> <QtCore/QFile>
    <QtCore/QDateTime> <QtCore/QTimer> <functional> <memory> <optional> <vector> <utility>)

add_library(korvane_pch_core STATIC "${CMAKE_CURRENT_LIST_DIR}/pch_anchor.cpp")
target_link_libraries(korvane_pch_core PUBLIC korvane_options Qt6::Core)
target_precompile_headers(korvane_pch_core PUBLIC ${KORVANE_PCH_CORE})

add_library(korvane_pch_widgets STATIC "${CMAKE_CURRENT_LIST_DIR}/pch_anchor.cpp")
target_link_libraries(korvane_pch_widgets PUBLIC korvane_options Qt6::Core Qt6::Gui Qt6::Widgets)
target_precompile_headers(korvane_pch_widgets PUBLIC ${KORVANE_PCH_CORE}
    <QtGui/QPainter> <QtWidgets/QWidget> <QtWidgets/QLabel> <QtWidgets/QMainWindow>
    <QtWidgets/QBoxLayout> <QtWidgets/QApplication>)

# korvane_use_pch(<target> CORE|WIDGETS)
function(korvane_use_pch target kind)
    if(kind STREQUAL "WIDGETS")
        target_precompile_headers(${target} REUSE_FROM korvane_pch_widgets)
    else()
        target_precompile_headers(${target} REUSE_FROM korvane_pch_core)
    endif()
endfunction()
