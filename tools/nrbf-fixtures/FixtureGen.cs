// Writes the save-file fixtures with the runtime's own binary formatter, and reads a save file back
// to print what the formatter sees (to check files that our writer produced).
//   mono fixture-gen.exe write OUTDIR
//   mono fixture-gen.exe read FILE
//   mono fixture-gen.exe encrypt TEXT PASSWORD   (the enciphering of texts, for a known-answer test)
using System;
using System.Collections.Generic;
using System.IO;
using System.Runtime.Serialization.Formatters.Binary;
using Lumora;

public static class FixtureGen
{
    static readonly DateTime EXIT_TIME = new DateTime(2026, 12, 23, 7, 20, 53, 123, DateTimeKind.Local).AddTicks(4567);

    static int Hash(string text)
    {
        unchecked
        {
            int h1 = 5381, h2 = 5381;
            for (int i = 0; i < text.Length; i += 2)
            {
                if (text[i] == 0) break;
                h1 = (h1 * 33) ^ text[i];
                if (i + 1 >= text.Length || text[i + 1] == 0) break;
                h2 = (h2 * 33) ^ text[i + 1];
            }
            return h1 + h2 * 1566083941;
        }
    }

    // Init followed by Flush, as the game does: the list is rebuilt from the array, then added to.
    static GlobalSave Make(SavedDataContainer[] loaded, SavedDataContainer[] added, float time)
    {
        var save = new GlobalSave();
        save.saveObjectsList = loaded == null ? new List<SavedDataContainer>() : new List<SavedDataContainer>(loaded);
        foreach (var c in added) save.saveObjectsList.Add(c);
        save.saveObjects = save.saveObjectsList.ToArray();
        save.gameTime = time;
        save.lastFlushTime = time;
        save.Time = time;
        save.lastExitTime = EXIT_TIME;
        return save;
    }

    static void Write(string dir, string name, GlobalSave save)
    {
        using (var stream = File.Create(Path.Combine(dir, name)))
            new BinaryFormatter().Serialize(stream, save);
        Console.WriteLine("wrote " + name);
    }

    static void WriteFixtures(string dir)
    {
        // A first start: nothing requested yet.
        Write(dir, "empty.save", Make(null, new SavedDataContainer[0], 0f));

        // A first start followed by ForceSave: the level index container only.
        Write(dir, "level_index.save", Make(null, new[] {
            new SavedDataContainer(Hash("level_index"), "{\"value\":0}", true) }, 0f));

        // A played game: containers read from an earlier file (not restored this run) and new ones added,
        // so the list's array is larger than its size and ends in nulls.
        var loaded = new[] {
            new SavedDataContainer(Hash("level_index"), "{\"value\":7}", true),
            new SavedDataContainer(Hash("currency:0"), "{\"amount\":1250}", false),
        };
        var played = Make(loaded, new[] {
            new SavedDataContainer(Hash("Store Product:gun_2"), "{\"isUnlocked\":true,\"rewardedVideoWatchedAmount\":2}", true),
            new SavedDataContainer(Hash("Store Type: Gun"), "{\"value\":\"gun_2\"}", true),
            new SavedDataContainer(Hash("Store Type: Hat"), "{\"value\":null}", true),
        }, 312.75f);
        played.buildId = "build 1.4.2 \u00e9\u4e2d";
        played.levelId = 12;
        played.gameTime = 1000.5f;
        played.Time = 420.25f;
        Write(dir, "played.save", played);

        // One text instance shared by two containers: the second is written as a reference.
        string shared = "{\"value\":3}";
        var sharedSave = Make(null, new[] {
            new SavedDataContainer(Hash("a"), shared, true),
            new SavedDataContainer(Hash("b"), shared, true),
        }, 1f);
        sharedSave.buildId = "";
        Write(dir, "shared_string.save", sharedSave);

        // A container whose text is null.
        Write(dir, "null_json.save", Make(null, new[] { new SavedDataContainer(Hash("x"), null, false) }, 2f));

        // A list with a large spare capacity: a run of more than 255 nulls.
        var wide = Make(null, new SavedDataContainer[0], 3f);
        wide.saveObjectsList = new List<SavedDataContainer>(300);
        wide.saveObjectsList.Add(new SavedDataContainer(Hash("level_index"), "{\"value\":1}", true));
        wide.saveObjects = wide.saveObjectsList.ToArray();
        Write(dir, "wide_list.save", wide);

        // Many containers.
        var many = new List<SavedDataContainer>();
        for (int i = 0; i < 40; i++)
            many.Add(new SavedDataContainer(Hash("key_" + i), "{\"value\":" + i + "}", i % 3 == 0));
        Write(dir, "many.save", Make(null, many.ToArray(), 4f));
    }

    static void Read(string file)
    {
        GlobalSave save;
        using (var stream = File.OpenRead(file))
            save = (GlobalSave)new BinaryFormatter().Deserialize(stream);
        Console.WriteLine("buildId=" + (save.buildId == null ? "null" : "\"" + save.buildId + "\""));
        Console.WriteLine("levelId=" + save.levelId);
        Console.WriteLine("gameTime=" + save.gameTime.ToString("R", System.Globalization.CultureInfo.InvariantCulture));
        Console.WriteLine("lastExitTime=" + save.lastExitTime.ToString("o") + " kind=" + save.lastExitTime.Kind);
        Console.WriteLine("lastFlushTime=" + save.lastFlushTime.ToString("R", System.Globalization.CultureInfo.InvariantCulture));
        Console.WriteLine("Time=" + save.Time.ToString("R", System.Globalization.CultureInfo.InvariantCulture));
        Console.WriteLine("saveObjects=" + (save.saveObjects == null ? -1 : save.saveObjects.Length));
        Console.WriteLine("saveObjectsList=" + (save.saveObjectsList == null ? -1 : save.saveObjectsList.Count));
        if (save.saveObjects != null)
            foreach (var c in save.saveObjects)
                Console.WriteLine("  " + c.hash + " " + c.Restored + " " + (c.json == null ? "null" : c.json));
        if (save.saveObjects != null && save.saveObjectsList != null)
            for (int i = 0; i < save.saveObjectsList.Count && i < save.saveObjects.Length; i++)
                if (!ReferenceEquals(save.saveObjects[i], save.saveObjectsList[i]))
                    Console.WriteLine("  list item " + i + " is not the array's container");
    }

    // The same salt as Serializer.encryptionSalt's default.
    static readonly byte[] SALT = System.Text.Encoding.ASCII.GetBytes("Sudsfire salt");

    static string Encrypt(string clearText, string password)
    {
        byte[] clearBytes = System.Text.Encoding.Unicode.GetBytes(clearText);
        using (var encryptor = System.Security.Cryptography.Aes.Create())
        {
            var pdb = new System.Security.Cryptography.Rfc2898DeriveBytes(password, SALT);
            encryptor.Key = pdb.GetBytes(32);
            encryptor.IV = pdb.GetBytes(16);
            using (var ms = new MemoryStream())
            {
                using (var cs = new System.Security.Cryptography.CryptoStream(ms, encryptor.CreateEncryptor(),
                           System.Security.Cryptography.CryptoStreamMode.Write))
                    cs.Write(clearBytes, 0, clearBytes.Length);
                return Convert.ToBase64String(ms.ToArray());
            }
        }
    }

    public static int Main(string[] args)
    {
        if (args.Length == 3 && args[0] == "encrypt") { Console.WriteLine(Encrypt(args[1], args[2])); return 0; }
        if (args.Length == 2 && args[0] == "write") { WriteFixtures(args[1]); return 0; }
        if (args.Length == 2 && args[0] == "read") { Read(args[1]); return 0; }
        Console.Error.WriteLine("usage: fixture-gen.exe write OUTDIR | read FILE");
        return 2;
    }
}
