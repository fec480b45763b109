/*
 * Paints one page of a label job, scaled to fit inside a margin, and caches the page picture.
 * setPage stores the job and page, drops the cached picture and asks for a repaint. paintEvent
 * rebuilds the picture only when it is null or was made for another widget size, then centres it
 * over a faint shadow.
 */
#include "labels_preview.h"

#include "labels_painter.h"

#include <QPainter>

namespace ui::documents {

namespace {

constexpr int kMargin = 12;

} // namespace

LabelPreview::LabelPreview(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("labelPreview"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void LabelPreview::setPage(const LabelJob* job, int page)
{
    m_job = job;
    m_page = page;
    m_image = QImage();
    m_imageFor = QSize();
    update();
}

void LabelPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xE9, 0xEC, 0xEF));
    if (!m_job || m_page < 0 || m_page >= m_job->pageCount())
        return;
    const QSizeF page = m_job->stock.pageSize();
    // The room inside the margins is at least 1 pixel each way, and the smaller ratio wins so the
    // whole page fits.
    const QSizeF room(std::max(1, width() - 2 * kMargin), std::max(1, height() - 2 * kMargin));
    const double scale = std::min(room.width() / page.width(), room.height() / page.height());
    if (m_image.isNull() || m_imageFor != size()) {
        // The resolution is 72 × scale × device pixel ratio, so the picture is made in physical
        // pixels; setting the ratio next maps it back to the widget's logical size.
        m_image = labelPageImage(*m_job, m_page, 72.0 * scale * devicePixelRatioF(), true);
        m_image.setDevicePixelRatio(devicePixelRatioF());
        m_imageFor = size();
    }
    const QSizeF shown = m_image.deviceIndependentSize();
    const QPointF at((width() - shown.width()) / 2, (height() - shown.height()) / 2);
    painter.fillRect(QRectF(at + QPointF(2, 2), shown), QColor(0, 0, 0, 40));
    painter.drawImage(at, m_image);
}

} // namespace ui::documents
