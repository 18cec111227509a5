// Loaded into the program by bench_desk (LD_PRELOAD): at each SIGUSR1 it tells where the lists
// of its windows are on the screen, as their views lay them out, so that the benchmark clicks
// a box where a user sees it, wherever the columns have moved. One line on standard error:
//     desk look <n>: {"views": [{"title", "columns": [{"caption", "x", "width"}],
//                     "rows": [{"y", "height", "cells": [{"text", "check"}]}]}]}
// with screen coordinates, the columns and the top-level rows the view shows, in the order it
// shows them; "check" is -1 for a cell without a box, else Qt's check state.
#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QTimer>
#include <QTreeView>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};

void asked(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
}

QJsonObject lookAt(const QTreeView& view)
{
    const QHeaderView& header = *view.header();
    const QWidget& viewport = *view.viewport();
    const QAbstractItemModel* model = view.model();
    QJsonArray columns;
    QList<int> shown;
    for (int visual = 0; visual < header.count(); ++visual) {
        const int column = header.logicalIndex(visual);
        const int x = header.sectionViewportPosition(column);
        const int width = header.sectionSize(column);
        if (header.isSectionHidden(column) || width <= 0 || x + width <= 0 || x >= viewport.width())
            continue;
        shown << column;
        columns.append(QJsonObject{
            {QStringLiteral("caption"), model->headerData(column, Qt::Horizontal).toString()},
            {QStringLiteral("x"), viewport.mapToGlobal(QPoint(x, 0)).x()},
            {QStringLiteral("width"), width}});
    }
    QJsonArray rows;
    for (QModelIndex row = view.indexAt(QPoint(1, 1)); row.isValid(); row = view.indexBelow(row)) {
        const QRect place = view.visualRect(row);
        if (place.top() >= viewport.height())
            break;
        if (row.parent().isValid() || place.bottom() >= viewport.height())
            continue;
        QJsonArray cells;
        for (const int column : std::as_const(shown)) {
            const QModelIndex cell = model->index(row.row(), column);
            const QVariant check = cell.data(Qt::CheckStateRole);
            cells.append(
                QJsonObject{{QStringLiteral("text"), cell.data().toString()},
                            {QStringLiteral("check"), check.isValid() ? check.toInt() : -1}});
        }
        rows.append(QJsonObject{{QStringLiteral("y"), viewport.mapToGlobal(place.topLeft()).y()},
                                {QStringLiteral("height"), place.height()},
                                {QStringLiteral("cells"), cells}});
    }
    return {{QStringLiteral("title"), view.window()->windowTitle()},
            {QStringLiteral("columns"), columns},
            {QStringLiteral("rows"), rows}};
}

void look()
{
    static int asks = 0;
    QJsonArray views;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        for (const QTreeView* view : window->findChildren<QTreeView*>()) {
            if (view->isVisible() && view->model())
                views.append(lookAt(*view));
        }
    }
    const QByteArray line =
        QJsonDocument(QJsonObject{{QStringLiteral("views"), views}}).toJson(QJsonDocument::Compact);
    std::fprintf(stderr, "desk look %d: %s\n", ++asks, line.constData());
    std::fflush(stderr);
}

void startLooking()
{
    if (::pipe(g_pipe) != 0)
        return;
    // The program's own event loop answers, between its handlers, as it serves a user's click.
    QTimer::singleShot(0, [] {
        auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, qApp);
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
            char byte = 0;
            [[maybe_unused]] const ssize_t read = ::read(g_pipe[0], &byte, 1);
            look();
        });
        std::signal(SIGUSR1, asked);
        std::fprintf(stderr, "desk look: ready\n");
        std::fflush(stderr);
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startLooking)
