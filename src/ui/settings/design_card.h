#pragma once

#include <QAbstractButton>
#include <QColor>

namespace ui::settings {

// A document design to pick: a small drawn page in the design's colour, its name and a line about it.
// Checkable; a checked card is outlined in the brand colour and marked with `selectedText`. Space or
// Enter picks it when focused.
//
// Style sheet: object name "designCard".
class DesignCard : public QAbstractButton
{
    Q_OBJECT

public:
    DesignCard(const QString& id, const QString& name, const QString& description, const QColor& accent,
               const QString& selectedText, QWidget* parent = nullptr);

    const QString& designId() const { return m_id; }
    const QString& name() const { return m_name; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void paintThumbnail(QPainter& painter, const QRectF& area) const;

    QString m_id;
    QString m_name;
    QString m_description;
    QColor m_accent;
    QString m_selectedText;
};

} // namespace ui::settings
