#pragma once

class QDateEdit;

namespace ui::widgets {

// Makes `edit` show its date in the user's date format ("25/12/2024", "12/25/2024", "2024-12-25" or
// "25-Dec-2024", English month abbreviations in every language, as dates are written elsewhere on
// screen), now and after every change of the screen format.
void followScreenDateFormat(QDateEdit* edit);

} // namespace ui::widgets
