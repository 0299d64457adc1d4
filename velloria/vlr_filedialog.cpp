/*
 * Returns a fresh instance from create, hands each event check and event to the base control
 * unchanged, and leaves the screen untouched when drawing.
 */
#include "vlr_filedialog.h"

namespace zolvane::velloria {

FileDialog::FileDialog() = default;

FileDialog::~FileDialog() = default;

Control* FileDialog::create()
{
    return new FileDialog();
}

bool FileDialog::acceptsEvent(Event& event)
{
    return Control::acceptsEvent(event);
}

int FileDialog::handleEvent(Event& event)
{
    return Control::handleEvent(event);
}

void FileDialog::draw(kelmora::Rectf, kelmora::Rectf, kelmora::Rectf)
{
}

} // namespace zolvane::velloria
