#pragma once
#include "widgets/paged_list.h"

#include <QListView>
#include <QtTest>

// A left click on row `row` of a list that paints its rows, scrolled into view first.
inline void clickRow(PagedList *list, int row)
{
    const QModelIndex index = list->model()->index(row);
    list->view()->scrollTo(index);
    QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, list->view()->visualRect(index).center());
}
