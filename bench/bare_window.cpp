// The yardstick of the start-up benchmark: a Qt program that shows one empty window of the application's
// opening size (800 x 600) and nothing else, with the same first-paint mark as the application.

#include "app/first_paint_mark.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(800, 600);
    app::FirstPaintMark::watch(&window);
    window.show();
    return application.exec();
}
