#include "VTOLiveEndDialog.h"

#include "locale.hpp"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const char *title_key(int type)
{
	switch (type) {
	case VTOLiveEndDialog::Record:
		return "broadcast.endpage.record.title";
	case VTOLiveEndDialog::Rehearsal:
		return "broadcast.endpage.rehearsal.title";
	default:
		return "broadcast.endpage.live.title";
	}
}

} // namespace

VTOLiveEndDialog::VTOLiveEndDialog(int pageType, QWidget *parent) : VTODialogView(parent), type(pageType)
{
	setObjectName(QStringLiteral("VTOLiveEndDialog"));
	setModal(true);
	setWindowTitle(lookup_text(title_key(type)));
	auto *layout = new QVBoxLayout(content());
	auto *title = new QLabel(lookup_text(title_key(type)), content());
	title->setObjectName(QStringLiteral("liveEndTitle"));
	layout->addWidget(title);
	// TODO(VTOLiveEndView): the live's summary, its statistics and the share view.
	auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, content());
	connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
	layout->addWidget(buttons);
}

VTOLiveEndDialog::~VTOLiveEndDialog() = default;
