"""A speech server for Orca that speaks nothing: it appends each utterance
to the file that $PICTOCLIP_SPEECH_LOG names, one a line, as it comes, so
that a test can read what a user would hear. Orca loads it by its module
name as its speech server factory ("speechServerFactory": "speech_log").
Orca 43 names its methods in camel case, later releases in snake case."""
import os

from orca import speechserver


def _log(text):
    if text:
        with open(os.environ["PICTOCLIP_SPEECH_LOG"], "a", encoding="utf-8") as log:
            log.write(" ".join(str(text).split()) + "\n")


class SpeechServer(speechserver.SpeechServer):
    _server = None

    @staticmethod
    def getFactoryName():
        return "Speech log"

    @staticmethod
    def getSpeechServers():
        return [SpeechServer.getSpeechServer()]

    @staticmethod
    def getSpeechServer(info=None):
        if SpeechServer._server is None:
            SpeechServer._server = SpeechServer()
        return SpeechServer._server

    get_speech_server = getSpeechServer

    @staticmethod
    def shutdownActiveServers():
        SpeechServer._server = None

    def getInfo(self):
        return ["Speech log", "speech-log"]

    get_info = getInfo

    def getVoiceFamilies(self):
        return []

    def speak(self, text=None, acss=None, interrupt=True):
        _log(text)

    def speakCharacter(self, character, acss=None):
        _log(character)

    speak_character = speakCharacter

    def speakKeyEvent(self, event, acss=None):
        _log(getattr(event, "event_string", None))

    speak_key_event = speakKeyEvent

    def sayAll(self, utteranceIterator, progressCallback):
        context = None
        for context, _acss in utteranceIterator:
            _log(context.utterance)
            progressCallback(context, speechserver.SayAllContext.PROGRESS)
        if context is not None:
            progressCallback(context, speechserver.SayAllContext.COMPLETED)

    say_all = sayAll
