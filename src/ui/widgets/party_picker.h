#pragma once

#include "search_picker.h"

namespace ui::widgets {

// Finds a customer or supplier of the business by name or phone (see SearchPicker for the keys): active ones
// only, unless told to include inactive ones too. Each match reads as the name with the phone beside it.
class PartyPicker : public SearchPicker
{
    Q_OBJECT

public:
    // `type` "supplier" offers suppliers (and parties of both kinds), "customer" customers, empty everyone.
    PartyPicker(core::data::Adapter& adapter, const QString& businessId, const QString& type,
                QWidget* parent = nullptr);

    // The sale, estimate and purchase forms offer inactive parties too (they filter by type only).
    void setIncludesInactive(bool include) { m_includeInactive = include; }

protected:
    host::Rows search(const QString& text) const override;
    QString label(const host::Row& row) const override;
    QString detail(const host::Row& row) const override;

private:
    QString m_businessId;
    QString m_type;
    bool m_includeInactive = false;
};

} // namespace ui::widgets
