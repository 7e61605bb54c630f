#!/usr/bin/env python3
"""d88cut --list --format=json, read with a real JSON parser: the document
is valid against docs/list-json.schema.json, its keys come in the schema's
order, its fields agree with each other, it says what the text listing says
(the text is made again from the JSON and compared line for line), and it
is the same UTF-8 bytes whatever the locale or --encoding; and it is
written disk by disk, a file of many disks full of entries listed in the
memory of one.

Usage: list_json_test.py D88CUT MAKE_DEMO_IMAGE SCHEMA [MAKE_FS_SAMPLES]
"""
import json
import os
import re
import subprocess
import sys
import tempfile


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


# --- The schema: the subset of JSON Schema it uses, checked here so that
# the test needs nothing beyond Python (the jsonschema module, if there, is
# asked as well).

def resolve(schema, root):
    while "$ref" in schema:
        name = schema["$ref"].rsplit("/", 1)[-1]
        schema = root["$defs"][name]
    return schema


def type_ok(value, name):
    if name == "null":
        return value is None
    if name == "boolean":
        return isinstance(value, bool)
    if name == "integer":
        return isinstance(value, int) and not isinstance(value, bool)
    if name == "string":
        return isinstance(value, str)
    if name == "array":
        return isinstance(value, list)
    if name == "object":
        return isinstance(value, dict)
    raise ValueError(name)


def errors(value, schema, root, where):
    """The ways `value` breaks `schema`, each with its place."""
    schema = resolve(schema, root)
    found = []
    if "oneOf" in schema:
        passing = [s for s in schema["oneOf"] if not errors(value, s, root, where)]
        if len(passing) != 1:
            found.append("%s: matches %d of oneOf" % (where, len(passing)))
        return found
    if "const" in schema and value != schema["const"]:
        found.append("%s: %r is not %r" % (where, value, schema["const"]))
    if "enum" in schema and value not in schema["enum"]:
        found.append("%s: %r not in %r" % (where, value, schema["enum"]))
    if "type" in schema:
        types = schema["type"] if isinstance(schema["type"], list) else [schema["type"]]
        if not any(type_ok(value, t) for t in types):
            return found + ["%s: %r is not of type %s" % (where, value, types)]
    if isinstance(value, str):
        if "pattern" in schema and not re.search(schema["pattern"], value):
            found.append("%s: %r does not match %s" % (where, value, schema["pattern"]))
        if len(value) < schema.get("minLength", 0):
            found.append("%s: too short" % where)
    if isinstance(value, int) and not isinstance(value, bool):
        if "minimum" in schema and value < schema["minimum"]:
            found.append("%s: %d below %d" % (where, value, schema["minimum"]))
        if "maximum" in schema and value > schema["maximum"]:
            found.append("%s: %d above %d" % (where, value, schema["maximum"]))
    if isinstance(value, list):
        if len(value) > schema.get("maxItems", len(value)):
            found.append("%s: %d items" % (where, len(value)))
        for i, item in enumerate(value):
            found += errors(item, schema.get("items", {}), root, "%s[%d]" % (where, i))
    if isinstance(value, dict):
        required = schema.get("required", [])
        # The document's keys are in the order the schema lists them.
        if list(value.keys()) != required and schema.get("additionalProperties") is False:
            found.append("%s: keys %s, not %s" % (where, list(value.keys()), required))
        for key, sub in schema.get("properties", {}).items():
            if key in value:
                found += errors(value[key], sub, root, "%s.%s" % (where, key))
    return found


def validate(document, schema):
    problems = errors(document, schema, schema, "$")
    if problems:
        fail("not valid against the schema:\n  " + "\n  ".join(problems[:20]))
    try:
        import jsonschema  # noqa: F401 (only where it is installed)
    except ImportError:
        return
    jsonschema.validate(document, schema)


# --- What the fields must say of each other.

def check_consistency(document):
    for image in document["images"]:
        where = image["path"]
        if image["d88"] is False:
            if not image["not_d88_reason"] or image["disks"]:
                fail(where + ": no D88 image, yet no reason or some disks")
        elif image["not_d88_reason"] is not None:
            fail(where + ": a reason for an image")
        defaults = [d["number"] for d in image["disks"] if d["selection"] == "default"]
        if defaults != ([image["default_disk"]] if image["default_disk"] else []):
            fail(where + ": default_disk %r, disks marked default %r"
                 % (image["default_disk"], defaults))
        for disk in image["disks"]:
            if bytes.fromhex(disk["name_hex"]).find(b"\0") >= 0:
                fail(where + ": a NUL in a name")
            if (disk["set_disk"] is None) != (disk["selection"] is None):
                fail(where + ": set_disk and selection disagree")
            if disk["set_disk"] not in ("B", "C") and disk["catalogue"]:
                fail(where + ": a catalogue for a disk that is neither B nor C")
            for f in disk["catalogue"]:
                complete = f["bytes_from_disk"] == f["length"]
                if (f["status"] == "complete") != complete:
                    fail(where + ": " + f["name"] + ": status against bytes_from_disk")
                if (f["status"] == "missing") != (f["crc32"] is None):
                    fail(where + ": " + f["name"] + ": crc32 against status")
                if (f["marked"] == 0) != (f["marked_reason"] is None):
                    fail(where + ": " + f["name"] + ": marked against marked_reason")
                if bytes.fromhex(f["name_hex"]).decode("ascii") != f["name"]:
                    fail(where + ": " + f["name"] + ": name_hex")


# --- The text listing, made again from the document.

def plural(count, word):
    return "%d %s%s" % (count, word, "" if count == 1 else "s")


def text_of(document):
    lines = []
    for image in document["images"]:
        if image["size"] is None:
            continue  # not opened, or not read: only the error, on standard error
        if image["d88"] is False:
            lines.append("%s: %d bytes, not a D88 image (%s)"
                         % (image["path"], image["size"], image["not_d88_reason"]))
            continue
        if image["d88"] is None:
            continue
        count = len(image["disks"])
        more = " (more disk headers follow; only the first 64 are read)" \
            if image["more_disk_headers"] else ""
        lines.append("%s: %d bytes, %s%s" % (image["path"], image["size"],
                                            plural(count, "disk"), more))
        for d in image["disks"]:
            lines.append('disk %d: offset %d, size %d, name "%s", media %s, write-protect %s, %s'
                         % (d["number"], d["offset"], d["size_field"], d["name"], d["media"],
                            d["write_protect"], plural(d["tracks"], "track")))
            lines += ["  note: %s: %s" % (n["keyword"], n["text"]) for n in d["notes"]]
            if d["sectors"] is not None:
                lines.append("  sectors: " + d["sectors"]["text"])
            if d["label"] is not None:
                verdict = "none" if d["set_disk"] is None else \
                    "DISK %s (%s)" % (d["set_disk"], d["selection"])
                lines.append('  label: "%s" %s' % (d["label"]["text"], verdict))
            for f in d["catalogue"]:
                marked = "" if f["marked"] == 0 else \
                    " marked %d (%s)" % (f["marked"], f["marked_reason"])
                if f["status"] == "complete":
                    lines.append("    %-6s %5d complete %s%s"
                                 % (f["name"], f["length"], f["crc32"], marked))
                elif f["status"] == "short":
                    lines.append("    %-6s %5d short %d/%d %s%s"
                                 % (f["name"], f["length"], f["bytes_from_disk"], f["length"],
                                    f["crc32"], marked))
                else:
                    lines.append("    %-6s %5d missing" % (f["name"], f["length"]))
            lines += files_text(d["files"])
    return "".join(line + "\n" for line in lines)


def files_text(files):
    """The text listing's files block of a disk's "files"."""
    if files is None:
        return []
    if files["file_system"] is None:
        return ["  files: none (%s)" % " | ".join(
            "%s: %s" % (reader, reason) for reader, reason in files["refusals"].items())]
    lines = ["  files: %s (%s), %s, %d deleted"
             % (files["file_system"], files["variant"], plural(files["count"], "file"),
                files["deleted"])]
    lines += ["    note: " + note for note in files["notes"]]
    for e in files["entries"]:
        if e["deleted"]:
            lines.append('    deleted "%s"' % e["path"])
            continue
        attributes = ",".join(e["attributes"]) or "-"
        if e["directory"]:
            shown = "- -"
        else:
            shown = "%d %s" % (e["size"], e["crc32"] or "-")
        faults = (" " + ",".join(e["faults"])) if e["faults"] else ""
        lines.append('    "%s" %s %s %s%s' % (e["path"], e["type"], attributes, shown, faults))
    return lines


def peak_memory(tool, args):
    """The standard output and the peak resident memory (KiB) of one run;
    no figure (None) where the system does not tell it."""
    try:
        import resource  # noqa: F401 (POSIX only)
    except ImportError:
        return None, None
    env = dict(os.environ)
    # A build with AddressSanitizer keeps freed memory aside for a while:
    # without that, what the tool holds shows.
    env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"),
                                                  "quarantine_size_mb=0"]))
    with tempfile.TemporaryFile() as out:
        child = subprocess.Popen([tool] + args, stdout=out, env=env)
        _, status, usage = os.wait4(child.pid, 0)
        child.returncode = os.waitstatus_to_exitcode(status)
        out.seek(0)
        return out.read(), usage.ru_maxrss


def check_disk_by_disk(tool, make_fs_samples, work):
    """Sixteen copies of a Hu-BASIC disk of 8,192 directories in one file:
    the document says each disk as the lone disk's document says it, and
    the run holds no more memory than the one-disk run, bar a little (all
    of the document at once would take over 100 MB more)."""
    hostile = os.path.join(work, "hostile")
    os.mkdir(hostile)
    subprocess.run([make_fs_samples, "--hostile", hostile], check=True)
    one = os.path.join(hostile, "hu-dirs.d88")
    many = os.path.join(hostile, "hu-dirs16.d88")
    with open(one, "rb") as f, open(many, "wb") as out:
        out.write(f.read() * 16)
    args = ["--list", "--format=json"]
    one_out, one_peak = peak_memory(tool, args + [one])
    many_out, many_peak = peak_memory(tool, args + [many])
    if one_out is None:
        return
    lone = json.loads(one_out)["images"][0]["disks"][0]
    disks = json.loads(many_out)["images"][0]["disks"]
    if len(disks) != 16 or len(lone["files"]["entries"]) != 8192:
        fail("%d disks, %d entries in the lone disk" % (len(disks), len(lone["files"]["entries"])))
    for disk in disks:
        if disk["files"] != lone["files"]:
            fail("disk %d of the copies says other files than the lone disk" % disk["number"])
    if many_peak > one_peak + 16 * 1024:
        fail("16 disks listed in %d KiB, one in %d KiB: the document is held, not written"
             " disk by disk" % (many_peak, one_peak))


def run(tool, args, env_changes=None):
    env = dict(os.environ)
    env.update(env_changes or {})
    return subprocess.run([tool] + args, capture_output=True, env=env)


def main():
    tool, make_demo, schema_path = sys.argv[1:4]
    make_fs_samples = sys.argv[4] if len(sys.argv) > 4 else None
    with open(schema_path, encoding="utf-8") as f:
        schema = json.load(f)
    with tempfile.TemporaryDirectory() as work:
        def made(kind, name):
            path = os.path.join(work, name)
            subprocess.run([make_demo, kind, path], check=True)
            return path
        b = made("disk-b", "b.d88")
        damaged = made("damaged-b", "damaged-b.d88")
        # Another program's 40-track disk, then the DISK B: a file as a
        # collection of real disks has it.
        second = made("b-second", "b-second.d88")
        other = made("other", "other.d88")
        not_d88 = made("not-d88", "readme.txt")
        # A DISK B with bytes after it, under a name in Japanese with a
        # control byte in it.
        odd = os.path.join(os.fsencode(work), "ディスク\x1b.d88".encode("utf-8"))
        with open(b, "rb") as f, open(odd, "wb") as out:
            out.write(f.read() + b"\xe5" * 100)
        missing = os.path.join(work, "missing.d88")
        images = [b, damaged, second, other, not_d88, odd, missing]
        # A disk of each file-system variant: their "files" said as the
        # text listing says them.
        if make_fs_samples:
            samples = os.path.join(work, "samples")
            os.mkdir(samples)
            subprocess.run([make_fs_samples, samples], check=True)
            images += sorted(os.path.join(samples, n) for n in os.listdir(samples))
        args = ["--list", "--format=json"] + [os.fsencode(p) for p in images]

        result = run(tool, args)
        if result.returncode != 1:
            fail("status %d, not 1 (a missing file, a file that is no image)"
                 % result.returncode)
        try:
            document = json.loads(result.stdout.decode("utf-8"))
        except (UnicodeDecodeError, ValueError) as e:
            fail("not UTF-8 JSON: %s\n%s" % (e, result.stdout[:400]))
        if not result.stdout.endswith(b"}\n"):
            fail("no final newline")
        if json.dumps(document, indent=2, ensure_ascii=False).encode("utf-8") + b"\n" \
                != result.stdout:
            fail("not laid out with 2-space indents")
        validate(document, schema)
        check_consistency(document)

        by_name = {os.path.basename(bytes.fromhex(i["path_hex"])): i
                   for i in document["images"]}
        paths = [bytes.fromhex(i["path_hex"]) for i in document["images"]]
        if paths != [os.fsencode(p) for p in images]:
            fail("path_hex is not each path's bytes")
        expected = {
            b"b.d88": (True, 1, ["complete"] * 23),
            b"damaged-b.d88": (True, 1, ["missing"] + ["complete"] * 3 + ["short"]
                               + ["complete"] * 18),
            b"b-second.d88": (True, 2, ["complete"] * 23),
            b"other.d88": (True, None, []),
            b"readme.txt": (False, None, []),
            b"missing.d88": (None, None, []),
        }
        for name, (d88, default, statuses) in expected.items():
            image = by_name.get(name)
            if image is None:
                fail("no image %r" % name)
            got = [f["status"] for d in image["disks"] for f in d["catalogue"]]
            if (image["d88"], image["default_disk"], got) != (d88, default, statuses):
                fail("%r: d88 %r, default %r, statuses %r" % (name, image["d88"],
                                                              image["default_disk"], got))
        if by_name[b"readme.txt"]["not_d88_reason"] != "114 bytes, shorter than a disk header":
            fail("readme.txt: " + repr(by_name[b"readme.txt"]["not_d88_reason"]))
        if by_name[b"missing.d88"]["error"] is None or by_name[b"missing.d88"]["size"] is not None:
            fail("missing.d88: no error, or a size")
        oddly = [i for i in document["images"] if "\\x1b" in i["path"]]
        if len(oddly) != 1 or "ディスク\\x1b.d88" not in oddly[0]["path"]:
            fail("the Japanese name with ESC is not shown escaped: %r"
                 % [i["path"] for i in document["images"]])
        notes = oddly[0]["disks"][0]["notes"]
        if notes != [{"keyword": "trailing", "text": "100 bytes after the last disk"}]:
            fail("notes of the DISK B with trailing bytes: %r" % notes)

        text = run(tool, ["--list", "--encoding=utf-8"] + [os.fsencode(p) for p in images])
        if text.stdout.decode("utf-8") != text_of(document):
            fail("the text listing says other things:\n--- text\n%s--- from the JSON\n%s"
                 % (text.stdout.decode("utf-8"), text_of(document)))
        # UTF-8 whatever the locale or --encoding, and the same errors on
        # standard error as the text listing.
        for extra, env in (([], {"LC_ALL": "C"}), (["--encoding=shift_jis"], {}),
                           ([], {"LC_ALL": "C.UTF-8"})):
            again = run(tool, args[:2] + extra + args[2:], env)
            if again.stdout != result.stdout:
                fail("another document with %r %r" % (extra, env))
            plain = run(tool, ["--list"] + extra + args[2:], env)
            if again.stderr != plain.stderr:
                fail("standard error differs from the text listing's with %r %r" % (extra, env))
        if make_fs_samples:
            check_disk_by_disk(tool, make_fs_samples, work)
    print("ok: %d images" % len(document["images"]))


if __name__ == "__main__":
    main()
