/*
 * Gives a QIcon whose pictures are made only when asked for. iconOnRequest puts both callbacks and
 * the size list into an engine; a request for a listed size in normal mode and off state goes to
 * atOwnSize, while any other builds the icon through make and keeps the answer for next time.
 * Painting takes the same path through pixmap.
 */
#include "shell/IconOnRequest.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <map>
#include <memory>
#include <tuple>

namespace {

using Request = std::tuple<int, int, int, int>; // width, height, mode, state

class OnRequestEngine final : public QIconEngine {
public:
    struct Source {
        std::function<QIcon()> make;
        QList<QSize> sizes;
        // Receives an index into sizes, so it must count the pictures in that order.
        std::function<QPixmap(qsizetype)> atOwnSize;
    };

    explicit OnRequestEngine(std::shared_ptr<const Source> source) : m_source(std::move(source)) {}

    // The copy shares the source but keeps its own map of answers from here on.
    QIconEngine* clone() const override { return new OnRequestEngine(*this); }

    bool isNull() override { return m_source->sizes.isEmpty(); }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return mode == QIcon::Normal && state == QIcon::Off ? m_source->sizes : QList<QSize>();
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return m_source->make().actualSize(size, mode, state);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        const qsizetype own = m_source->sizes.indexOf(size);
        if (mode == QIcon::Normal && state == QIcon::Off && own >= 0)
            return m_source->atOwnSize(own);
        const Request request{size.width(), size.height(), mode, state};
        const auto known = m_answers.find(request);
        if (known != m_answers.end())
            return known->second;
        // With ratio 1.0 the size counts as device pixels; paint has already multiplied by the
        // ratio.
        QPixmap answer = m_source->make().pixmap(size, 1.0, mode, state);
        m_answers.emplace(request, answer);
        return answer;
    }

    // As an icon of pixmaps paints: its picture for the rectangle in the device's pixels.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const QPaintDevice* device = painter->device();
        const qreal ratio = device ? device->devicePixelRatio() : qApp->devicePixelRatio();
        // At ratio 2 a 16x16 rectangle asks for a 32x32 picture, drawn back into 16x16.
        painter->drawPixmap(rect, scaledPixmap(rect.size() * ratio, mode, state, ratio));
    }

private:
    std::shared_ptr<const Source> m_source;
    std::map<Request, QPixmap> m_answers;
};

} // namespace

QIcon iconOnRequest(std::function<QIcon()> make, QList<QSize> sizes, std::function<QPixmap(qsizetype)> atOwnSize)
{
    // The QIcon owns the engine and deletes it.
    return QIcon(new OnRequestEngine(std::make_shared<const OnRequestEngine::Source>(
        OnRequestEngine::Source{std::move(make), std::move(sizes), std::move(atOwnSize)})));
}
