#pragma once

#include "search_picker.h"

namespace ui::widgets {

// Finds an active customer or supplier of the business by name or phone (see SearchPicker for the keys).
// Each match reads as the name with the phone beside it.
class PartyPicker : public SearchPicker
{
    Q_OBJECT

public:
    // `type` "supplier" offers suppliers (and parties of both kinds), "customer" customers, empty everyone.
    PartyPicker(core::data::Adapter& adapter, const QString& businessId, const QString& type,
                QWidget* parent = nullptr);

protected:
    host::Rows search(const QString& text) const override;
    QString label(const host::Row& row) const override;
    QString detail(const host::Row& row) const override;

private:
    QString m_businessId;
    QString m_type;
};

} // namespace ui::widgets
