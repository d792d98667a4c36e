#pragma once
// The transitions dialog of the scenes panel, and the store of the
// collection's transitions: its list's current item is the output transition.

#include <libwidgetkit/VTODialogView.h>

#include <obs.hpp>

#include <string>
#include <vector>

class OBSBasic;
class QLabel;
class QPushButton;
class VTOComboBox;
class VTOSpinBox;

class VTOSceneTransitionsView : public VTODialogView {
	Q_OBJECT

public:
	explicit VTOSceneTransitionsView(QWidget *parent = nullptr);
	~VTOSceneTransitionsView() override;

	void addTransitions(const std::vector<OBSSource> &transitions);
	// One entry more; the selection stays unless the list was empty.
	void appendTransition(obs_source_t *transition);
	void clearTransitions();
	// Its end signals queue the main window's TransitionStopped and
	// TransitionFullyStopped.
	void initTransition(obs_source_t *transition);
	void enableTransitionWidgets(bool enable);
	// Exact, case-sensitive match; the list keeps the reference.
	obs_source_t *findTransition(const char *name) const;
	OBSSource getCurrentTransition() const;
	OBSSource getTransitionAt(int index) const;
	int getTransitionCount() const;
	VTOComboBox *getTransitionComboBox() const { return transitions; }
	VTOSpinBox *getTransitionDurationWidget() const { return transitionDuration; }
	int getTransitionDuration() const;
	// Makes it channel 0's source, handing over the scenes the old one showed.
	void setTransition(OBSSource transition);
	void setTransitionDuration(int ms);
	// The caller owns the array.
	obs_data_array_t *saveTransitions() const;
	void loadTransitions(obs_data_array_t *array, obs_source_t *fallback, int duration, const char *currentName,
			     void (*callback)(void *data, obs_source_t *source), void *data);

	// The add menu's steps, public for the menu actions and tests.
	void addTransition(const char *id);
	void renameTransition(obs_source_t *transition);

public slots:
	void on_transitions_currentIndexChanged(int index);
	void on_transitionAdd_clicked();
	void on_transitionRemove_clicked();
	void on_transitionProps_clicked();
	void on_transitionDuration_valueChanged(int value);

protected:
	void showEvent(QShowEvent *event) override;

private:
	struct Watched {
		OBSSource transition;
		OBSSignal videoStop;
		OBSSignal stop;
	};

	void buildForm();
	OBSBasic *mainWindow();
	int indexOf(obs_source_t *transition) const;
	// Asks until a name no transition bears is given; false on cancel.
	bool askForFreeName(std::string &name);
	void forget(obs_source_t *transition);

	OBSBasic *mainWin = nullptr;
	QLabel *sceneNameLabel = nullptr;
	QPushButton *transitionAdd = nullptr;
	QPushButton *transitionRemove = nullptr;
	QPushButton *transitionProps = nullptr;
	VTOComboBox *transitions = nullptr;
	QLabel *transitionDurationLabel = nullptr;
	VTOSpinBox *transitionDuration = nullptr;
	QPushButton *okBtn = nullptr;
	// Signals are dropped before their transition's reference.
	std::vector<Watched> watched;
};
