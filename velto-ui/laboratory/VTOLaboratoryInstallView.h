#pragma once
// The small modal view that installs a lab before it is switched on: one
// install button, a spinner while the package comes, and a result code.

#include <libwidgetkit/VTODialogView.h>

#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class VTOCancel;
class VTOLoadingEvent;

class VTOLaboratoryInstallView : public VTODialogView {
	Q_OBJECT
public:
	enum Result : int { Closed = 0, Installed = 1000, NetworkFailed = 1001, OtherFailure = 1002, NotServed = 1003 };

	VTOLaboratoryInstallView(const QString &labId, QWidget *parent = nullptr);
	~VTOLaboratoryInstallView() override;

	void startInstall();
	void startLoading();
	void stopLoading();
	bool isInstalling() const { return m_installing; }
	QFrame *installButton() const { return m_confirmBackView; }
	QLabel *installLabel() const { return m_installLabel; }
	VTOCancel *cancelToken() const { return m_cancel; }

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	void onRejected();

	QFrame *m_confirmBackView = nullptr;
	QLabel *m_installLabel = nullptr;
	QPushButton *m_loadingBtn = nullptr;
	VTOLoadingEvent *m_loading = nullptr;
	bool m_installing = false;
	QString m_labId;
	VTOCancel *m_cancel = nullptr;
	bool m_cancelled = false;
	int m_resultCode = 0;
};
