#pragma once

#include <QImage>
#include <QWidget>

namespace ui::documents {

struct LabelJob;

// One page of a label job as it will print, scaled to fit the widget, on a grey ground: the outlines
// of the stock's labels, the slots skipped on a partly used sheet shaded.
class LabelPreview : public QWidget
{
    Q_OBJECT

public:
    explicit LabelPreview(QWidget* parent = nullptr);

    // Shows `page` of `job` (which must outlive the preview or be replaced); null shows an empty ground.
    void setPage(const LabelJob* job, int page);
    // The page picture last drawn (null before the first paint or without a job).
    const QImage& pageImage() const { return m_image; }

    QSize sizeHint() const override { return {440, 580}; }
    QSize minimumSizeHint() const override { return {160, 160}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const LabelJob* m_job = nullptr;
    int m_page = 0;
    QImage m_image;
    QSize m_imageFor; // the widget size m_image was made for
};

} // namespace ui::documents
