#include "libwidgetkit/VTOTextEdit.h"

#include <QMimeData>

VTOTextEdit::VTOTextEdit(QWidget *parent) : QTextEdit(parent)
{
	setAcceptRichText(false);
}

VTOTextEdit::~VTOTextEdit() = default;

void VTOTextEdit::setText(const QString &text)
{
	setPlainText(text);
}

void VTOTextEdit::insertFromMimeData(const QMimeData *source)
{
	if (source && source->hasText())
		insertPlainText(source->text());
}
