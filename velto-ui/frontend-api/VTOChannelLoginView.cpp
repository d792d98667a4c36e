/*
 * Builds the dialog's generated form; the destructor sits here, where the form type is complete.
 */
#include "VTOChannelLoginView.h"

#include "ui_VTOChannelLoginView.h"

VTOChannelLoginView::VTOChannelLoginView(QVariantMap &result_, QWidget *parent)
	: QDialog(parent), ui(std::make_unique<Ui::VTOChannelLoginView>()), result(&result_)
{
	ui->setupUi(this);
}

VTOChannelLoginView::~VTOChannelLoginView() = default;
