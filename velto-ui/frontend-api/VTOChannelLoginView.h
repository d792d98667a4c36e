#pragma once
// The modal dialog behind the host library's synchronous channel login. It
// offers nothing to sign in with, so it ends only when the user closes it;
// channel sign-in proper goes through the asynchronous channel login.

#include <QDialog>
#include <QVariantMap>

#include <memory>

namespace Ui {
class VTOChannelLoginView;
}

class VTOChannelLoginView : public QDialog {
	Q_OBJECT

public:
	// result is the caller's: kept, never read or written.
	VTOChannelLoginView(QVariantMap &result, QWidget *parent = nullptr);
	~VTOChannelLoginView() override;

private:
	std::unique_ptr<Ui::VTOChannelLoginView> ui;
	QVariantMap *result;
};
