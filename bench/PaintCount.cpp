/*
 * Counts paint events by installing a filter on the application instance from construction to
 * destruction; Paints() reads the filter's running total.
 */
#include "bench/PaintCount.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

class TPaintCount::TFilter : public QObject {
public:
    long Paints = 0;
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Paint)
            ++Paints;
        // The base filter returns false, so each event still reaches its target and counting never
        // stops a paint.
        return QObject::eventFilter(Watched, Event);
    }
};

TPaintCount::TPaintCount() : FFilter(std::make_unique<TFilter>())
{
    // An application must already exist when a count is made.
    QCoreApplication::instance()->installEventFilter(FFilter.get());
}

TPaintCount::~TPaintCount()
{
    // The application may already be torn down; then there is no filter left to remove.
    if (QCoreApplication* App = QCoreApplication::instance())
        App->removeEventFilter(FFilter.get());
}

long TPaintCount::Paints() const { return FFilter->Paints; }
