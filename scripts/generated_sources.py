"""Generated video sources for the encode's end-to-end test and benchmark:
moving test pictures under heavy temporal noise (which the encoders spend
any rate on) or clean (flat colours and moving shapes, as a screen
recording), at a constant 25 fps or at a variable rate (frames dropped at
random from 60 fps), with stereo pink noise or without sound. Each source is
made once per folder, by ffmpeg's own generators.
"""

import os
import subprocess


def run(args):
    completed = subprocess.run(args, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               text=True)
    if completed.returncode != 0:
        raise RuntimeError("failed (exit %d): %s\n%s" % (completed.returncode, args, completed.stderr[-2000:]))
    return completed.stdout


class Sources:
    def __init__(self, folder, size, longest_seconds):
        self.folder = folder
        self.size = size
        self.made = {}
        self.sound = os.path.join(folder, "pink.wav")
        run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
             "anoisesrc=color=pink:sample_rate=48000:seed=1:amplitude=0.5[l];"
             "anoisesrc=color=pink:sample_rate=48000:seed=2:amplitude=0.5[r];[l][r]amerge=inputs=2",
             "-t", str(longest_seconds + 1), "-c:a", "pcm_s16le", self.sound])

    def source(self, picture, rate, sound, seconds):
        """picture "noisy" or "clean", rate "constant" or "variable"; the path of the file."""
        key = (picture, rate, sound, seconds)
        if key in self.made:
            return self.made[key]
        noise = ",noise=alls=60:allf=t+u" if picture == "noisy" else ""
        stem = "%s-%s-%s-%d" % (picture, rate, "sound" if sound else "silent", seconds)
        if rate == "constant":
            # Raw frames in NUT: exact, and the count in the file.
            picture_source = "testsrc2=size=%s:rate=25%s,format=yuv420p" % (self.size, noise)
            path = os.path.join(self.folder, stem + ".nut")
            codecs = ["-c:v", "rawvideo", "-c:a", "pcm_s16le"]
        else:
            # Lossless x264 in MP4, which keeps each frame's own time and the average rate.
            picture_source = "testsrc2=size=%s:rate=60%s,select='gt(random(0),0.5)',format=yuv420p" % (
                self.size, noise)
            path = os.path.join(self.folder, stem + ".mp4")
            codecs = ["-fps_mode", "passthrough", "-c:v", "libx264", "-qp", "0", "-preset", "ultrafast",
                      "-c:a", "aac", "-b:a", "192k"]
        args = ["ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", picture_source]
        if sound:
            args += ["-i", self.sound, "-map", "0:v", "-map", "1:a"]
        args += ["-t", str(seconds), *codecs, path]
        run(args)
        self.made[key] = path
        return path
