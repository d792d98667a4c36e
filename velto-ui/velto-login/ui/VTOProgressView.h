#pragma once
// The login window's download page: the animated logo, the percentage, a
// text, the program version and a progress bar.

#include <QTimer>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QProgressBar;
class QVBoxLayout;
class VTOApngLabel;

class VTOProgressView : public QWidget {
	Q_OBJECT

public:
	explicit VTOProgressView(QWidget *parent = nullptr);
	~VTOProgressView() override;

	// Shows the text, starts again from 0 of 100 and keeps the display fresh.
	void setMode(const QString &text, int mode);
	int mode() const { return m_mode; }
	bool isRefreshing() const { return m_refreshTimer.isActive(); }

public slots:
	// Ignored unless both are above 0; the display stops refreshing once
	// the current value reaches the maximum.
	void updateProgress(int currentValue, int maxValue);
	void updateProgressAndText(const QString &text, int currentValue, int maxValue);

protected:
	void hideEvent(QHideEvent *event) override;

private:
	void buildForm();
	void resetProgress();
	void refreshProgress();

	QVBoxLayout *verticalLayout = nullptr;
	VTOApngLabel *logoLabel = nullptr;
	QHBoxLayout *horizontalLayout = nullptr;
	QLabel *progressNumLabel = nullptr;
	QLabel *progressContent = nullptr;
	QLabel *versionLabel = nullptr;
	QProgressBar *progressBar = nullptr;

	int m_current = 0;
	int m_max = 100;
	int m_mode = 1;
	QTimer m_refreshTimer;
};
