"""Generated video sources for the encode's end-to-end test and benchmark:
moving test pictures under heavy temporal noise (which the encoders spend
any rate on) or clean (flat colours and moving shapes, as a screen
recording), at a constant 25 fps or at a variable rate (frames dropped at
random from 60 fps), with stereo pink noise or without sound. Each source is
made once per folder, by ffmpeg's own generators.
"""

import os

from quorvel_media import run


def moving_picture(size, rate, noise=0):
    """Moving test pictures, under temporal noise of that strength (0: clean)."""
    return "testsrc2=size=%s:rate=%s%s,format=yuv420p" % (size, rate,
                                                          ",noise=alls=%d:allf=t+u" % noise if noise else "")


def frames_dropped_at_random(size, noise=0):
    """Frames dropped at random from 60 fps: a variable rate whose average ffprobe gives apart from 60/1."""
    return "testsrc2=size=%s:rate=60%s,select='gt(random(0),0.5)',format=yuv420p" % (
        size, ",noise=alls=%d:allf=t+u" % noise if noise else "")


def flat_grey(size, rate):
    """The simplest picture a clip can have, which costs an encoder the least a frame can."""
    return "color=gray:size=%s:rate=%s" % (size, rate)


def pink_noise(sample_rate):
    """Stereo pink noise, uncorrelated in each channel, which the audio encoders spend any rate on."""
    return ("anoisesrc=color=pink:sample_rate=%d:seed=1:amplitude=0.5[l];"
            "anoisesrc=color=pink:sample_rate=%d:seed=2:amplitude=0.5[r];[l][r]amerge=inputs=2"
            % (sample_rate, sample_rate))


def sine(frequency, seconds):
    return "sine=frequency=%d:sample_rate=48000:duration=%d" % (frequency, seconds)


def marked_corner(size, rate):
    """Dark grey with its top-left quarter white, in RGB so that an odd size stays whole (ffmpeg's generators
    round a 4:2:0 picture's sides down to even): which way up a frame is shows after any encode."""
    return ("color=c=0x202020:size=%s:rate=%s,format=rgb24,drawbox=x=0:y=0:w=iw/2:h=ih/2:color=white:t=fill"
            % (size, rate))


def marked_clip(path, size, seconds, codec):
    """marked_corner at 25 fps in that encoder's 4:2:0, its own size kept, odd or not."""
    run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", marked_corner(size, 25), "-t",
         str(seconds), "-pix_fmt", "yuv420p", "-c:v", codec, path])
    return path


def turned_copy(source, path, degrees):
    """The source's streams as they are, with a display matrix that turns them (ffmpeg 5.1 writes one from the
    stream's "rotate" tag; it has no -display_rotation)."""
    run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-i", source, "-map", "0", "-c", "copy",
         "-metadata:s:v:0", "rotate=%d" % degrees, path])
    return path



def tracks_clip(path, seconds):
    """Matroska holding what a file keeps besides its picture and sound: moving pictures in H.264, two AAC
    tracks (eng "Main", the default, and fra "Commentary"), a forced English SubRip track, two chapters ("One"
    and "Two", each half the clip), a title ("Clip") and a phone's location tags."""
    folder = os.path.dirname(path)
    subtitles = os.path.join(folder, "tracks.srt")
    half = seconds / 2
    with open(subtitles, "w") as out:
        out.write("1\n00:00:00,000 --> 00:00:0%d,000\nHello\n\n2\n00:00:0%d,000 --> 00:00:0%d,000\nWorld\n"
                  % (half, half, seconds))
    metadata = os.path.join(folder, "tracks.ffmetadata")
    with open(metadata, "w") as out:
        out.write(";FFMETADATA1\ntitle=Clip\nlocation=+48.8584+002.2945/\nlocation-eng=+48.8584+002.2945/\n")
        for number, (start, name) in enumerate(((0, "One"), (half, "Two"))):
            out.write("[CHAPTER]\nTIMEBASE=1/1000\nSTART=%d\nEND=%d\ntitle=%s\n"
                      % (start * 1000, (start + half) * 1000, name))
    run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", moving_picture("128x72", 10),
         "-f", "lavfi", "-i", sine(440, seconds), "-f", "lavfi", "-i", sine(660, seconds), "-i", subtitles,
         "-i", metadata, "-map", "0:v", "-map", "1:a", "-map", "2:a", "-map", "3:s", "-map_metadata", "4",
         "-map_chapters", "4", "-t", str(seconds), "-c:v", "libx264", "-c:a", "aac", "-c:s", "srt",
         "-metadata:s:a:0", "language=eng", "-metadata:s:a:0", "title=Main",
         "-metadata:s:a:1", "language=fra", "-metadata:s:a:1", "title=Commentary",
         "-metadata:s:s:0", "language=eng", "-disposition:a:0", "default", "-disposition:a:1", "0",
         "-disposition:s:0", "forced", path])
    return path

# A blurred fractal zooming in: nothing that fewer lines lose.
SMOOTH_ZOOM = "mandelbrot=s=640x360:r=25,gblur=sigma=5,format=yuv420p"


class Sources:
    def __init__(self, folder, size, longest_seconds):
        self.folder = folder
        self.size = size
        self.made = {}
        self.sound = os.path.join(folder, "pink.wav")
        run(["ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", pink_noise(48000),
             "-t", str(longest_seconds + 1), "-c:a", "pcm_s16le", self.sound])

    def source(self, picture, rate, sound, seconds):
        """picture "noisy" or "clean", rate "constant" or "variable"; the path of the file."""
        key = (picture, rate, sound, seconds)
        if key in self.made:
            return self.made[key]
        noise = 60 if picture == "noisy" else 0
        stem = "%s-%s-%s-%d" % (picture, rate, "sound" if sound else "silent", seconds)
        if rate == "constant":
            # Raw frames in NUT: exact, and the count in the file.
            picture_source = moving_picture(self.size, 25, noise)
            path = os.path.join(self.folder, stem + ".nut")
            codecs = ["-c:v", "rawvideo", "-c:a", "pcm_s16le"]
        else:
            # Lossless x264 in MP4, which keeps each frame's own time and the average rate.
            picture_source = frames_dropped_at_random(self.size, noise)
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
