// Runs in Twitch's stream-information editor inside the studio's dialog:
// hides the page's own buttons, presses its save button when the dialog asks
// and tells the dialog what the page does.
(function () {
	'use strict';
	if (window.__veltoTwitchLiveInfo)
		return;
	window.__veltoTwitchLiveInfo = true;

	var ACTIVE_COLOURS = ['rgb(119, 44, 232)', 'rgb(145, 71, 255)'];
	var SUCCESS_COLOUR = 'rgb(0, 245, 147)';
	var ERROR_COLOUR = 'rgb(255, 130, 128)';

	function sendVelto(name) {
		if (name && window.sendToCpp)
			window.sendToCpp('twitch', JSON.stringify({data: name}));
	}

	function buttonRow() {
		return document.querySelector('.edit-stream-info-buttons');
	}

	function firstButton() {
		var row = buttonRow();
		return row ? row.querySelector('button') : null;
	}

	function backgroundOf(element) {
		return element ? window.getComputedStyle(element).backgroundColor : '';
	}

	function isActive(element) {
		return ACTIVE_COLOURS.indexOf(backgroundOf(element)) >= 0;
	}

	// A press of the row's button while it is ready: the save starts, and
	// ends once the button is ready again.
	var endPoll = null;
	function onRowClick() {
		if (!isActive(firstButton()))
			return;
		sendVelto('clickStart');
		if (endPoll)
			clearInterval(endPoll);
		endPoll = setInterval(function () {
			if (!isActive(firstButton()))
				return;
			clearInterval(endPoll);
			endPoll = null;
			sendVelto('clickEnd');
		}, 100);
	}

	function watchSaves() {
		var list = document.querySelector('.snackbar-list__items');
		if (!list)
			return;
		new MutationObserver(function () {
			var snackbar = list.querySelector('.tw-snackbar');
			if (!snackbar)
				return;
			sendVelto(backgroundOf(snackbar) === SUCCESS_COLOUR ? 'saveSuccess' : 'saveFailed');
		}).observe(list, {childList: true});
	}

	var showPoll = setInterval(function () {
		var row = buttonRow();
		if (!row || !row.querySelector('button'))
			return;
		clearInterval(showPoll);
		watchSaves();
		row.addEventListener('click', onRowClick);
		sendVelto('pageShow');
	}, 600);

	function addStyle() {
		var style = document.createElement('style');
		style.textContent = '.edit-broadcast-scrollable { max-height: 100vh !important; }\n' +
				    'div.edit-stream-info-buttons { display: none; }\n' +
				    'div.edit-stream-info-popout { background-color: #272727 !important; }\n';
		(document.head || document.documentElement).appendChild(style);
	}
	if (document.readyState === 'loading')
		document.addEventListener('DOMContentLoaded', addStyle);
	else
		addStyle();

	function clickSave() {
		var button = document.querySelector('.edit-stream-info-buttons button');
		if (button)
			button.click();
	}
	window.addEventListener('clickSave', clickSave);
	// The studio's messages arrive as one event that names them.
	window.addEventListener('vto-message', function (event) {
		if (event.detail && event.detail.type === 'clickSave')
			clickSave();
	});

	// The error text of a form group: the last child of its grandparent's
	// last child, in the error colour.
	function showsError(id) {
		var element = document.getElementById(id);
		var grandparent = element && element.parentElement ? element.parentElement.parentElement : null;
		var last = grandparent ? grandparent.lastElementChild : null;
		var text = last ? last.lastElementChild : null;
		return !!text && window.getComputedStyle(text).color === ERROR_COLOUR;
	}

	setInterval(function () {
		if (showsError('edit-broadcast-title-formgroup') && showsError('edit-broadcast-go-live-formgroup')) {
			// Both fields in error: the editor lost its state.
			window.location.reload();
			return;
		}
		var error = document.getElementById('edit-broadcast-title-formgroup-error');
		if (error) {
			console.log(error.textContent);
			sendVelto('isErrorInput');
		} else {
			sendVelto('isSuccessInput');
		}
	}, 1000);
})();
