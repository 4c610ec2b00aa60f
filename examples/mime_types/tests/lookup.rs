//! Lookups in the table that build.rs generated from data/mime_types.tsv.

use zil_example_mime_types::{all, by_extension, for_file_name};

#[test]
fn every_line_of_the_data_file_is_found() {
    let data = include_str!("../data/mime_types.tsv");
    let mut count = 0;
    for line in data
        .lines()
        .filter(|line| !line.starts_with('#') && !line.is_empty())
    {
        let (extension, mime) = line.split_once('\t').unwrap();
        assert_eq!(
            by_extension(extension),
            Some(mime),
            "extension {:?}",
            extension
        );
        count += 1;
    }
    assert_eq!(
        all().count(),
        count,
        "the table holds exactly the data file's entries"
    );
}

#[test]
fn lookups() {
    let cases: &[(&str, Option<&str>)] = &[
        ("html", Some("text/html")),
        ("HTML", Some("text/html")),
        ("Jpeg", Some("image/jpeg")),
        ("woff2", Some("font/woff2")),
        (
            "docx",
            Some("application/vnd.openxmlformats-officedocument.wordprocessingml.document"),
        ),
        ("7z", Some("application/x-7z-compressed")),
        ("", None),
        ("htm ", None),
        (".html", None),
        ("xyzzy", None),
        ("ÉPUB", None),
        ("APPLICATIONOCTETSTREAM", None),
    ];
    for (extension, expected) in cases {
        assert_eq!(
            by_extension(extension),
            *expected,
            "extension {:?}",
            extension
        );
    }
}

#[test]
fn file_names() {
    let cases: &[(&str, Option<&str>)] = &[
        ("index.html", Some("text/html")),
        ("archive.tar.gz", Some("application/gzip")),
        ("Photo.JPG", Some("image/jpeg")),
        ("notes.", None),
        ("README", None),
        (".profile", None),
    ];
    for (name, expected) in cases {
        assert_eq!(for_file_name(name), *expected, "file name {:?}", name);
    }
}
